// EDITKEY and LEDITKEY.
#include "key_editors.h"

#include "document.h"
#include "texts.h"

#include "terminal/keys/slot_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace telvora::keymap {

namespace keys = terminal::keys;

// Reads the key's caption bytes as Latin-1. Only Shifted and Controlled name a modifier; Keyboard
// and Unshifted both give the plain form, so caption "F2" in Unshifted mode gives "When 'F2' is
// Pressed:".
QString editorTitle(const KeyButton& key, Mode mode) {
    QString name = QString::fromLatin1(key.caption.data(), static_cast<int>(key.caption.size()));
    switch (mode) {
    case Mode::Shifted: return "When '" + name + "' + 'Shift' is Pressed:";
    case Mode::Controlled: return "When '" + name + "' + 'Control' is Pressed:";
    default: return "When '" + name + "' is Pressed:";
    }
}

KeyEditor::KeyEditor(const KeyButton& key, Mode mode, const Document& document, QWidget* parent)
    : QDialog(parent) {
    // Any mode other than Keyboard edits one case through a single field (EDITKEY); Keyboard mode
    // edits all three cases (LEDITKEY).
    const bool single = mode != Mode::Keyboard;
    setObjectName(single ? "EDITKEY" : "LEDITKEY");
    setWindowTitle(editorTitle(key, mode));
    auto* form = new QFormLayout;
    // Each field keeps the exact text it showed so store can tell an edit from an untouched field.
    // A negative slot means the case has no slot: the field stays empty and disabled. The numeric
    // id becomes the widget's object name.
    auto addField = [&](std::size_t i, int id, const char* label, int slot) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        QString shown;
        if (slot >= 0) shown = QString::fromLatin1(keys::displayForm(document.map().slot(slot)));
        edit->setText(shown);
        edit->setEnabled(slot >= 0);
        fields_[i] = {id, slot, edit, shown};
        form->addRow(new QLabel(label, this), edit);
    };
    if (single) {
        addField(0, 100, text::kTransmit, slotFor(key, mode));
    } else {
        // The ids 100, 106 and 108 are the ones field() looks up; entries left unfilled keep a
        // null edit.
        addField(0, 100, text::kUnshifted, key.unshifted);
        addField(1, 106, text::kPlusShift, key.shifted);
        addField(2, 108, text::kPlusControl, key.controlled);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(windowTitle(), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

// Linear search over the three entries; unused entries have a null edit and never match, so in
// EDITKEY only id 100 is found.
QLineEdit* KeyEditor::field(int id) const {
    for (const auto& f : fields_)
        if (f.edit && f.id == id) return f.edit;
    return nullptr;
}

void KeyEditor::store(Document& document) const {
    for (const auto& f : fields_) {
        // Comparing with the shown text, not the slot, means an untouched field never passes
        // through the entry-form parser.
        if (!f.edit || f.slot < 0 || f.edit->text() == f.shown) continue;
        // The text goes to Latin-1 bytes before fromEntryForm parses it into the slot's contents.
        document.setSlot(f.slot, keys::fromEntryForm(f.edit->text().toLatin1().toStdString()));
    }
}

} // namespace telvora::keymap
