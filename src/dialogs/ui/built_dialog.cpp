/*
 * Builds a Qt dialog from a DialogTemplate and connects it to a DialogProcedure. Dialog units are
 * turned into pixels from the font's metrics. One widget is made per control, and id-bearing
 * widgets are registered by id, with custom controls kept apart. Static-text mnemonics are then
 * linked to the following control. Widget signals reach the procedure through notify, but only
 * after the first show has run the procedure's init. The id-based accessors look in the custom
 * controls first and then dispatch on the widget type. runBuiltInDialog runs a dialog modally,
 * while openBuiltInDialog shows one modelessly and deletes it once it finishes.
 */
#include "dialogs/ui/built_dialog.h"

#include "dialogs/ui/custom_control.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

namespace telvora::dialogs {
namespace {

// Process-wide: when set, runBuiltInDialog cancels instead of showing a dialog.
bool unattended = false; // see setUnattended()

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string ss(const QString& s) {
    return s.toStdString();
}

bool isStatic(ControlKind k) {
    return k == ControlKind::LText || k == ControlKind::CText || k == ControlKind::RText;
}

// Controls that never take the focus: an Alt+letter of a static text skips them.
bool takesNoFocus(ControlKind k) {
    return isStatic(k) || k == ControlKind::GroupBox || k == ControlKind::Frame;
}

// "&x" marks a mnemonic; "&&" is a literal ampersand.
bool hasMnemonic(std::string_view text) {
    // "Save &as" has one, while "&&Save" and a lone trailing "&" do not.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return true;
        ++i;
    }
    return false;
}

} // namespace

// x is the average advance of the 52 letters over 4, y the line height over 8. For an advance of
// 364 px, 364/52 = 7, so x = 1.75 px; a height of 16 px gives y = 2 px.
DialogUnits dialogUnits(const QFont& font) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF fm(font);
    return {fm.horizontalAdvance(letters) / letters.size() / 4.0, fm.height() / 8.0};
}

BuiltDialog::BuiltDialog(const DialogTemplate& t, DialogProcedure* procedure, QWidget* parent)
    : QDialog(parent), template_(t), procedure_(procedure) {
    setWindowTitle(qs(t.caption));
    setObjectName(qs(t.name));
    units_ = dialogUnits(font());
    for (const auto& c : t.controls) {
        QWidget* w = makeControl(c);
        controls_.push_back(w);
        QRect r = toPixels(c);
        // A combo box's height in a template reaches down over its open list; closed, it
        // is as high as its style makes it.
        if (c.kind == ControlKind::ComboBox)
            r.setHeight(std::min(r.height(), w->sizeHint().height()));
        w->setGeometry(r);
        // Disabled, fixed-font and hidden flags are applied after the geometry.
        w->setEnabled(!c.has(FlagDisabled));
        if (c.has(FlagFixedFont)) w->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        if (c.has(FlagHidden)) w->hide();
        // Only id-bearing controls can be reached by the accessors, focus handling and the default
        // button.
        if (c.id >= 0) {
            w->setObjectName(QStringLiteral("item%1").arg(c.id));
            widgets_.insert(c.id, w);
        }
    }
    // Runs after every widget exists, because a label's buddy is a later control.
    linkMnemonics();
    setFixedSize(int(t.w * units_.x + 0.5), int(t.h * units_.y + 0.5));
}

// With x units of 1.75 px, a control at x 3 and w 5 spans int(5.25+0.5) = 5 to int(14+0.5) = 14. A
// neighbour at x 8 also starts at 14.
QRect BuiltDialog::toPixels(const ControlTemplate& c) const {
    // Both edges are rounded, so neighbours that touch in units touch in pixels.
    const int left = int(c.x * units_.x + 0.5), top = int(c.y * units_.y + 0.5);
    const int right = int((c.x + c.w) * units_.x + 0.5);
    const int bottom = int((c.y + c.h) * units_.y + 0.5);
    return QRect(left, top, right - left, bottom - top);
}

// A static text's mnemonic moves the focus to the control that follows it in the template,
// as a label names the field after it; the label then shows the letter underlined.
void BuiltDialog::linkMnemonics() {
    const auto& controls = template_.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!isStatic(controls[i].kind) || !hasMnemonic(controls[i].caption)) continue;
        // Skips static texts, group boxes and frames. If none remains after the label, it gets no
        // buddy.
        std::size_t next = i + 1;
        while (next < controls.size() && takesNoFocus(controls[next].kind))
            ++next;
        if (next == controls.size()) continue;
        // controls_ was filled in template order, so the same index names the same control.
        if (auto* label = qobject_cast<QLabel*>(controls_[i])) label->setBuddy(controls_[next]);
    }
}

QWidget* BuiltDialog::makeControl(const ControlTemplate& c) {
    const int id = c.id;
    switch (c.kind) {
    case ControlKind::LText:
    case ControlKind::CText:
    case ControlKind::RText: {
        auto* l = new QLabel(qs(c.caption), this);
        l->setAlignment(c.kind == ControlKind::CText   ? Qt::AlignHCenter | Qt::AlignVCenter
                        : c.kind == ControlKind::RText ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
        if (c.has(FlagBorder)) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setWordWrap(c.has(FlagMultiLine));
        return l;
    }
    case ControlKind::Edit: {
        if (c.has(FlagMultiLine)) {
            auto* e = new QPlainTextEdit(qs(c.caption), this);
            e->setReadOnly(c.has(FlagReadOnly));
            connect(e, &QPlainTextEdit::textChanged, this,
                    [this, id] { notify(id, Notify::TextChanged); });
            return e;
        }
        auto* e = new QLineEdit(qs(c.caption), this);
        if (c.maxLength > 0) e->setMaxLength(c.maxLength);
        if (c.has(FlagPassword)) e->setEchoMode(QLineEdit::Password);
        e->setReadOnly(c.has(FlagReadOnly));
        // textEdited fires only on user edits, not on setText. QPlainTextEdit::textChanged also
        // fires on setPlainText.
        connect(e, &QLineEdit::textEdited, this, [this, id] { notify(id, Notify::TextChanged); });
        return e;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(qs(c.caption), this);
        // Off so the focused button does not take over Enter; keyPressEvent decides what Enter
        // does.
        b->setAutoDefault(false);
        if (c.kind == ControlKind::DefPushButton) {
            b->setDefault(true);
            // With several default buttons, the last one built is the one Enter presses.
            defaultId_ = id;
        }
        connect(b, &QPushButton::clicked, this, [this, id] { notify(id, Notify::Clicked); });
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new QCheckBox(qs(c.caption), this);
        connect(b, &QCheckBox::clicked, this, [this, id] { notify(id, Notify::Clicked); });
        return b;
    }
    case ControlKind::RadioButton: {
        auto* b = new QRadioButton(qs(c.caption), this);
        // A new exclusive group starts at a FlagGroup radio or at the first radio. Every later
        // radio joins the current group, even with other controls between them.
        if (c.has(FlagGroup) || !radioGroup_) radioGroup_ = new QButtonGroup(this);
        radioGroup_->addButton(b);
        connect(b, &QRadioButton::clicked, this, [this, id] { notify(id, Notify::Clicked); });
        return b;
    }
    case ControlKind::GroupBox: return new QGroupBox(qs(c.caption), this);
    case ControlKind::ListBox: {
        auto* l = new QListWidget(this);
        l->setSortingEnabled(c.has(FlagSorted));
        connect(l, &QListWidget::currentRowChanged, this,
                [this, id] { notify(id, Notify::SelectionChanged); });
        connect(l, &QListWidget::itemDoubleClicked, this,
                [this, id] { notify(id, Notify::DoubleClicked); });
        return l;
    }
    case ControlKind::ComboBox: {
        auto* b = new QComboBox(this);
        b->setEditable(c.has(FlagEditable));
        // activated fires on user choices only, not on setCurrentIndex.
        connect(b, &QComboBox::activated, this,
                [this, id] { notify(id, Notify::SelectionChanged); });
        return b;
    }
    case ControlKind::Frame: {
        // The caption names the custom control. When no custom control is made, a plain bordered
        // box is shown instead.
        if (CustomControl* custom = makeCustomControl(c.caption, this, c)) {
            custom->notify = [this, id](Notify what) { notify(id, what); };
            if (id >= 0) customs_.insert(id, custom);
            return custom->widget();
        }
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        return f;
    }
    }
    // Reached only for a kind outside the enumerators.
    return new QWidget(this);
}

void BuiltDialog::notify(int id, Notify what) {
    // Signals before the first show, or with no procedure, are dropped.
    if (procedure_ && initialised_) procedure_->command(*this, id, what);
}

void BuiltDialog::showEvent(QShowEvent* e) {
    // initialised_ is set before init runs, so signals raised by changes made in init already
    // reach command.
    if (!initialised_) {
        initialised_ = true;
        if (procedure_) procedure_->init(*this);
    }
    QDialog::showEvent(e);
}

void BuiltDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Escape only tells the procedure; the dialog closes when the procedure calls end. With no
    // procedure, Escape does nothing.
    case Qt::Key_Escape: notify(IdCancel, Notify::Clicked); return;
    // The help context goes where the control id would.
    case Qt::Key_F1: notify(template_.helpContext, Notify::Help); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a list acts as a double-click on it; elsewhere it presses the default.
        int focus = focusId();
        // With no focused id, focus is -1 and value gives null, so the default button is pressed.
        if (qobject_cast<QListWidget*>(widgets_.value(focus)))
            notify(focus, Notify::DoubleClicked);
        else if (defaultId_ >= 0)
            notify(defaultId_, Notify::Clicked);
        return;
    }
    default: QDialog::keyPressEvent(e);
    }
}

void BuiltDialog::reject() {
    // With closeAsks_ set and a procedure running, closing the window becomes a Cancel click for
    // the procedure to decide on.
    if (closeAsks_ && procedure_ && initialised_) return notify(IdCancel, Notify::Clicked);
    QDialog::reject();
}

int BuiltDialog::run() {
    result_ = 0;
    // exec's own return is not used. A close through QDialog::reject leaves result_ at 0.
    exec();
    return result_;
}

void BuiltDialog::end(int result) {
    result_ = result;
    done(result);
}

// Custom controls are checked first. QLabel and QAbstractButton are tested before the container
// types, and a list gives its current item's text.
std::string BuiltDialog::text(int id) const {
    if (CustomControl* c = customs_.value(id)) return c->text();
    QWidget* w = widgets_.value(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return ss(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ss(e->toPlainText());
    if (auto* l = qobject_cast<QLabel*>(w)) return ss(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return ss(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return ss(g->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) return ss(c->currentText());
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? ss(l->currentItem()->text()) : std::string();
    return {};
}

// List boxes have no branch here, so setting their text does nothing.
void BuiltDialog::setText(int id, std::string_view text) {
    QWidget* w = widgets_.value(id);
    if (CustomControl* c = customs_.value(id))
        c->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(qs(text));
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(qs(text));
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(qs(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(qs(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(qs(text));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentText(qs(text));
}

bool BuiltDialog::checked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(widgets_.value(id));
    return b && b->isChecked();
}
void BuiltDialog::setChecked(int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(widgets_.value(id))) {
        // Push buttons are not checkable, so they ignore this.
        if (b->isCheckable()) b->setChecked(on);
    }
}
bool BuiltDialog::enabled(int id) const {
    QWidget* w = widgets_.value(id);
    return w && w->isEnabled();
}
void BuiltDialog::setEnabled(int id, bool on) {
    if (QWidget* w = widgets_.value(id)) w->setEnabled(on);
}
void BuiltDialog::setVisible(int id, bool on) {
    if (QWidget* w = widgets_.value(id)) w->setVisible(on);
}

std::vector<std::string> BuiltDialog::listItems(int id) const {
    if (CustomControl* c = customs_.value(id)) return c->listItems();
    std::vector<std::string> out;
    QWidget* w = widgets_.value(id);
    if (auto* l = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i)
            out.push_back(ss(l->item(i)->text()));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i)
            out.push_back(ss(c->itemText(i)));
    return out;
}

void BuiltDialog::setListItems(int id, const std::vector<std::string>& items) {
    if (CustomControl* c = customs_.value(id)) return c->setListItems(items);
    QWidget* w = widgets_.value(id);
    // Blocks the widget's signals so refilling does not report selection changes to the procedure.
    QSignalBlocker block(w);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->clear();
        for (const auto& s : items)
            l->addItem(qs(s));
        // Leaves nothing selected, as MemoryDialogItems does.
        l->setCurrentRow(-1);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->clear();
        for (const auto& s : items)
            c->addItem(qs(s));
        c->setCurrentIndex(-1);
    }
}

int BuiltDialog::selection(int id) const {
    if (CustomControl* c = customs_.value(id)) return c->selection();
    QWidget* w = widgets_.value(id);
    if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentRow();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    return -1;
}

void BuiltDialog::setSelection(int id, int index) {
    if (CustomControl* c = customs_.value(id)) return c->setSelection(index);
    QWidget* w = widgets_.value(id);
    QSignalBlocker block(w);
    if (auto* l = qobject_cast<QListWidget*>(w))
        l->setCurrentRow(index);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(index);
}

int BuiltDialog::focusId() const {
    QWidget* f = focusWidget();
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it)
        if (it.value() == f || (f && it.value()->isAncestorOf(f))) return it.key();
    return -1;
}

void BuiltDialog::setFocus(int id) {
    if (QWidget* w = widgets_.value(id)) {
        w->setFocus();
        // A line edit's whole text is selected on focus.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}

void setUnattended(bool on) {
    unattended = on;
}

int runBuiltInDialog(const char* name, DialogProcedure& procedure, QWidget* parent) {
    auto t = builtInDialog(name);
    // -1 means no such template. In unattended mode IdCancel is returned with a note on stderr,
    // and no dialog is built.
    if (!t) return -1;
    if (unattended) {
        std::fprintf(stderr, "telvora: dialog %s needs an answer: cancelled\n", name);
        return IdCancel;
    }
    BuiltDialog d(*t, &procedure, parent);
    return d.run();
}

BuiltDialog* openBuiltInDialog(const char* name, DialogProcedure& procedure, QWidget* parent) {
    auto t = builtInDialog(name);
    if (!t) return nullptr;
    // Lives on the heap because show returns at once; the returned pointer is valid until the
    // dialog finishes.
    auto* d = new BuiltDialog(*t, &procedure, parent);
    // end() or the window's close button finishes it; then it goes.
    QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
    d->show();
    return d;
}

} // namespace telvora::dialogs
