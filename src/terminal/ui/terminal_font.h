// The terminal font: the session's face when it is an installed monospace face, otherwise
// DejaVu Sans Mono, which covers code page 437 and the box-drawing glyphs (old session
// files name Windows faces such as "Terminal" that do not exist here).
#pragma once
#include <QFont>
#include <QString>

namespace telvora::terminal::ui {

inline constexpr const char* kFallbackFace = "DejaVu Sans Mono";

// `pixelHeight` <= 0 picks the default size.
QFont terminalFont(const QString& face, int pixelHeight = 0);

} // namespace telvora::terminal::ui
