// NEW, OPEN and SAVEAS.
#include "file_dialogs.h"

#include "message_box.h"
#include "texts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace telvora::keymap {

namespace {

// The button box is created as a child of the dialog, which owns it; Ok accepts and Cancel
// rejects.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Rejects "." and "..", and any '/' that would lead out of the session directory; by this point
// the name is already normalized, so ".." is still "..".
bool isPlainName(const std::string& name) {
    return name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

// Each radio's group id is its NewKind value, so kind() can cast checkedId() straight back; None
// is checked here so that a kind is selected from the start.
NewDialog::NewDialog(QWidget* parent) : QDialog(parent), kinds_(new QButtonGroup(this)) {
    setObjectName("NEW");
    setWindowTitle(text::kNewCaption);
    auto* group = new QGroupBox(text::kNewGroup, this);
    auto* radios = new QVBoxLayout(group);
    const std::pair<NewKind, const char*> kinds[] = {{NewKind::None, "None"},
                                                     {NewKind::Ansi, "Ansi Terminal"},
                                                     {NewKind::Vt52, "VT-52 Terminal"},
                                                     {NewKind::Vt102, "VT-102 Terminal"}};
    for (auto [kind, caption] : kinds) {
        auto* radio = new QRadioButton(caption, group);
        radio->setObjectName(QString::number(static_cast<int>(kind)));
        kinds_->addButton(radio, static_cast<int>(kind));
        radios->addWidget(radio);
    }
    kinds_->button(static_cast<int>(NewKind::None))->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
}

NewKind NewDialog::kind() const {
    return static_cast<NewKind>(kinds_->checkedId());
}

// Double-clicking a directory changes into it, and double-clicking a file accepts the dialog with
// that file selected.
OpenDialog::OpenDialog(const QDir& dir, QWidget* parent)
    : QDialog(parent), dir_(dir), files_(new QListWidget(this)), dirs_(new QListWidget(this)),
      path_(new QLabel(this)) {
    setObjectName("OPEN");
    setWindowTitle(text::kOpenCaption);
    files_->setObjectName("100");
    dirs_->setObjectName("112");
    path_->setObjectName("110");
    auto* lists = new QHBoxLayout;
    lists->addWidget(files_);
    lists->addWidget(dirs_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(path_);
    layout->addLayout(lists);
    layout->addWidget(okCancel(this));
    connect(dirs_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { enterDirectory(item->text()); });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    fill();
}

// Rebuilds both lists for dir_. The first file is selected so that Ok without a click opens it.
// QDir::NoDot drops only ".", so "[..]" is listed for going up, and every directory name is
// wrapped in brackets, for example "[KEYS]".
void OpenDialog::fill() {
    path_->setText(dir_.absolutePath());
    files_->clear();
    dirs_->clear();
    // Name filters match without regard to case: "*.kbd" finds "VT.KBD" too.
    files_->addItems(dir_.entryList({"*.kbd"}, QDir::Files, QDir::Name));
    if (files_->count() > 0) files_->setCurrentRow(0);
    for (const auto& name : dir_.entryList(QDir::Dirs | QDir::NoDot, QDir::Name))
        dirs_->addItem("[" + name + "]");
}

// Strips the brackets that fill() adds; when cd fails, dir_ and both lists stay as they were.
void OpenDialog::enterDirectory(const QString& entry) {
    QString name = entry;
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
    if (dir_.cd(name)) fill();
}

std::filesystem::path OpenDialog::selectedFile() const {
    auto* item = files_->currentItem();
    // Without a selected file, for example in a directory with no .kbd files, the path is empty.
    if (!item) return {};
    return std::filesystem::path(dir_.filePath(item->text()).toStdString());
}

// Keeps a reference to the document, so the Document must outlive the dialog; the field starts
// with the current name, which is empty after New.
SaveAsDialog::SaveAsDialog(const Document& document, QWidget* parent)
    : QDialog(parent), document_(document), field_(new QLineEdit(this)) {
    setObjectName("SAVEAS");
    setWindowTitle(text::kSaveAsCaption);
    field_->setObjectName("name");
    field_->setText(QString::fromStdString(document.fileName()));
    auto* path = new QLabel(QString::fromStdString(document.sessionDir().string()), this);
    path->setObjectName("path");
    auto* form = new QFormLayout;
    form->addRow(text::kCurrentPath, path);
    auto* label = new QLabel(text::kFileName, this);
    label->setBuddy(field_);
    form->addRow(label, field_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void SaveAsDialog::accept() {
    // Emptiness is checked on the typed text, since normalizing an empty entry would give ".KBD".
    std::string typed = field_->text().trimmed().toStdString();
    std::string name = normalizedFileName(typed);
    auto path = QString::fromStdString(document_.savePath(name).string());
    if (typed.empty() || !isPlainName(name)) {
        messageBox(this, text::kCantCreateAsk + path);
        return;
    }
    // Anything other than Yes to the replace question keeps the dialog open, so the user can type
    // another name.
    if (std::filesystem::exists(document_.savePath(name)) &&
        messageBox(this, text::kReplaceExisting + path, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Question) != QMessageBox::Yes)
        return;
    // name_ is set only here, so fileName() is meaningful only after an accepted dialog.
    name_ = name;
    QDialog::accept();
}

} // namespace telvora::keymap
