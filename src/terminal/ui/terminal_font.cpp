// Font choice with fallback.
#include "terminal/ui/terminal_font.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace telvora::terminal::ui {

namespace {
// A face is usable only when it is named, installed and fixed-pitch; an empty name is rejected
// before the font database is asked.
bool usable(const QString& face) {
    return !face.isEmpty() && QFontDatabase::hasFamily(face) && QFontDatabase::isFixedPitch(face);
}
} // namespace

QFont terminalFont(const QString& face, int pixelHeight) {
    // Any face that fails the check, such as one the system lacks, gives the fallback face; a
    // height of zero or below gives 16 pixels.
    QFont f(usable(face) ? face : QString::fromLatin1(kFallbackFace));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(pixelHeight > 0 ? pixelHeight : 16);
    f.setKerning(false);
    return f;
}

} // namespace telvora::terminal::ui
