// Message boxes with tvkeymap's caption.
#include "message_box.h"

#include "texts.h"

namespace telvora::keymap {

// Shows a modal box with the fixed caption and returns exec's result as the standard button that
// was pressed.
QMessageBox::StandardButton messageBox(QWidget* parent, const QString& text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::Icon icon) {
    QMessageBox box(icon, QString::fromLatin1(text::kBoxCaption), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace telvora::keymap
