// The keyboard picture and its display modes.
#include "keyboard_dialog.h"

#include "document.h"
#include "key_editors.h"
#include "message_box.h"
#include "texts.h"

#include "terminal/keys/slot_text.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace telvora::keymap {

namespace {
// Key geometry is given in quarter-key units; a key at x 4 with w 4 is placed at pixel 44 and is
// 42 pixels wide, the 2 pixels being the gap between keys.
constexpr int kUnitX = 11; // pixels per quarter key, across
constexpr int kUnitY = 9;  // pixels per quarter key, down

QString caption(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}

// Sets the label in the largest font, down to 6 points, in which it fits the key.
void fitLabel(QPushButton* b, const QString& label, const QFont& base) {
    // Steps down half a point at a time while the text is wider than the button less a 6-pixel
    // margin; at 6 points it stops and sets the text even if it still overflows.
    QFont f = base;
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(label) > b->width() - 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    b->setFont(f);
    b->setText(label);
}
} // namespace

// modes_ is a child of the dialog, so Qt deletes it with the dialog.
KeyboardDialog::KeyboardDialog(Document& document, QWidget* parent)
    : QDialog(parent), document_(document), modes_(new QButtonGroup(this)) {
    setObjectName("KBD101");
    setWindowTitle(text::kKeyboardCaption);
    auto* modeBox = new QGroupBox(this);
    auto* modeRow = new QHBoxLayout(modeBox);
    const std::pair<Mode, const char*> modes[] = {{Mode::Keyboard, "Keyboard"},
                                                  {Mode::Unshifted, "TXed UnShifted"},
                                                  {Mode::Shifted, "TXed Shifted"},
                                                  {Mode::Controlled, "TXed Controlled"}};
    for (auto [mode, label] : modes) {
        auto* radio = new QRadioButton(label, modeBox);
        radio->setObjectName(QString::number(static_cast<int>(mode)));
        // The group id is the Mode value itself, which lets idClicked cast it straight back and
        // setMode find the radio by the same number.
        modes_->addButton(radio, static_cast<int>(mode));
        modeRow->addWidget(radio);
    }
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { setMode(static_cast<Mode>(id)); });

    auto* buttons = new QHBoxLayout;
    // Ids 1, 2 and 900 become the buttons' object names; only these three are wired below.
    const std::pair<int, const char*> commands[] = {
        {1, text::kOk}, {2, text::kCancel}, {900, text::kHelp}};
    for (auto [id, label] : commands) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(QString::number(id));
        // Without autoDefault, a focused command button does not become the dialog's default
        // button for the Return key.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (id == 1) connect(b, &QPushButton::clicked, this, &KeyboardDialog::accept);
        if (id == 2) connect(b, &QPushButton::clicked, this, &KeyboardDialog::reject);
        if (id == 900)
            connect(b, &QPushButton::clicked, this, [this] {
                messageBox(this, text::kKeyboardHelp, QMessageBox::Ok, QMessageBox::Information);
            });
    }
    buttons->addStretch();
    buttons->addWidget(modeBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildPicture());
    layout->addLayout(buttons);
    // Runs last because relabel needs all_ filled and the key buttons sized for fitLabel.
    setMode(Mode::Keyboard);
}

// Key labels use 80 percent of the dialog font. The picture is sized to the farthest right and
// bottom key edges. Every key gets a button in all_, but only keys with a nonzero id are entered
// in keys_ and open an editor when clicked.
QWidget* KeyboardDialog::buildPicture() {
    auto* picture = new QWidget(this);
    picture->setObjectName("picture");
    int right = 0, bottom = 0;
    keyFont_ = font();
    keyFont_.setPointSizeF(keyFont_.pointSizeF() * 0.8);
    for (const auto& key : keyButtons()) {
        auto* b = new QPushButton(caption(key.caption), picture);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        b->setGeometry(key.x * kUnitX, key.y * kUnitY, key.w * kUnitX - 2, key.h * kUnitY - 2);
        right = std::max(right, (key.x + key.w) * kUnitX);
        bottom = std::max(bottom, (key.y + key.h) * kUnitY);
        all_.emplace_back(&key, b);
        // Id 0 keys are drawn but get no object name, no entry in keys_ and no click handler.
        if (key.id == 0) continue;
        b->setObjectName(QString::number(key.id));
        keys_[key.id] = b;
        const int id = key.id;
        connect(b, &QPushButton::clicked, this, [this, id] { editKey(id); });
    }
    picture->setFixedSize(right, bottom);
    return picture;
}

QPushButton* KeyboardDialog::keyButton(int id) const {
    auto it = keys_.find(id);
    return it == keys_.end() ? nullptr : it->second;
}

// Checks the radio itself so a call from code shows the same state as a click.
void KeyboardDialog::setMode(Mode mode) {
    mode_ = mode;
    modes_->button(static_cast<int>(mode))->setChecked(true);
    relabel();
}

// Keyboard mode shows captions without tooltips; TXed modes show each slot's display form and move
// the caption into the tooltip. Keys with id 0 or without a slot keep their caption. Enabling
// follows editable for the current mode.
void KeyboardDialog::relabel() {
    for (auto [key, button] : all_) {
        const int slot = slotFor(*key, mode_);
        QString label = caption(key->caption);
        if (mode_ != Mode::Keyboard && key->id != 0 && slot >= 0)
            label = QString::fromLatin1(terminal::keys::displayForm(document_.map().slot(slot)));
        fitLabel(button, label, keyFont_);
        button->setToolTip(mode_ == Mode::Keyboard ? QString() : caption(key->caption));
        button->setEnabled(editable(*key, mode_));
    }
}

// The guard repeats editable because editKey is public and can be called while a key's button is
// disabled. The qualified name picks the free lookup by id, not the member keyButton.
void KeyboardDialog::editKey(int id) {
    const KeyButton* key = telvora::keymap::keyButton(id);
    if (!key || !editable(*key, mode_)) return;
    KeyEditor editor(*key, mode_, document_, this);
    if (editor.exec() != QDialog::Accepted) return;
    editor.store(document_);
    // Relabels so the changed key shows its new display form.
    relabel();
}

// Marks the map changed on every Ok, whether or not a key was edited. Edits stored by the editors
// stay in the document after Cancel as well; only the mark is skipped.
void KeyboardDialog::accept() {
    document_.markUnsaved();
    QDialog::accept();
}

} // namespace telvora::keymap
