// tvkeymap's message boxes: the caption "TVKEYMAP" and the buttons asked for.
#pragma once
#include <QMessageBox>
#include <QString>

namespace telvora::keymap {

QMessageBox::StandardButton messageBox(QWidget* parent, const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::Icon icon = QMessageBox::Warning);

} // namespace telvora::keymap
