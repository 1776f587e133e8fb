// KBD101, the keyboard picture: display modes 1000..1003 and one button per key; a click
// on an editable key opens its key editor. Edits go straight into the document.
#pragma once
#include "key_buttons.h"

#include <QDialog>
#include <QFont>

#include <map>

class QAbstractButton;
class QButtonGroup;
class QPushButton;

namespace telvora::keymap {

class Document;

class KeyboardDialog : public QDialog {
    Q_OBJECT
public:
    KeyboardDialog(Document& document, QWidget* parent);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QPushButton* keyButton(int id) const;
    // Opens the key's editor and stores what it accepts.
    void editKey(int id);

    void accept() override; // "&Ok": the map counts as changed

private:
    QWidget* buildPicture();
    void relabel();

    Document& document_;
    Mode mode_ = Mode::Keyboard;
    QFont keyFont_;
    QButtonGroup* modes_;
    std::map<int, QPushButton*> keys_;
    std::vector<std::pair<const KeyButton*, QPushButton*>> all_;
};

} // namespace telvora::keymap
