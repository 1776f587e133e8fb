// The compiler's progress window: the source's name and the line reached, with Cancel;
// after a failure it stays with the message and the line until the user's OK.
#pragma once
#include "macro/compiler.h"

#include <string>

class QWidget;

namespace telvora::macro::ui {

CompileFileResult compileWithProgress(const std::string& sourcePath, bool debug, QWidget* parent);

} // namespace telvora::macro::ui
