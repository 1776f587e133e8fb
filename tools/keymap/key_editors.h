// The key editors: EDITKEY (one case of a key, in the TXed display modes) and LEDITKEY
// (unshifted, Shift and Control cases at once, in the Keyboard mode). Fields show the
// display form of the slot; accepted fields are read back in the entry form.
#pragma once
#include "key_buttons.h"

#include <QDialog>

#include <array>

class QLineEdit;

namespace telvora::keymap {

class Document;

// "When 'F2' is Pressed:", "When 'F2' + 'Shift' is Pressed:", ...
QString editorTitle(const KeyButton& key, Mode mode);

class KeyEditor : public QDialog {
    Q_OBJECT
public:
    // mode Keyboard gives LEDITKEY; a TXed mode gives EDITKEY for that case.
    KeyEditor(const KeyButton& key, Mode mode, const Document& document, QWidget* parent);
    // Stores every field the user changed; a field left as shown keeps its slot exactly.
    void store(Document& document) const;
    QLineEdit* field(int id) const;

private:
    struct Field {
        int id;
        int slot;
        QLineEdit* edit;
        QString shown;
    };
    std::array<Field, 3> fields_{};
};

} // namespace telvora::keymap
