// The main window and its menu commands.
#include "keymap_window.h"

#include "file_dialogs.h"
#include "keyboard_dialog.h"
#include "message_box.h"
#include "texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>

namespace telvora::keymap {

namespace keys = terminal::keys;

namespace {

QString qs(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// "KBD": a small keyboard.
QIcon keyboardIcon() {
    // A 32 by 32 transparent pixmap: a grey rounded body with three rows of six white keys, every
    // second row shifted one pixel.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setBrush(QColor(0xd8, 0xd8, 0xd0));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRoundedRect(1, 7, 30, 18, 3, 3);
    p.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col)
            p.drawRect(4 + 4 * col + (row % 2), 10 + 5 * row, 3, 3);
    return QIcon(pixmap);
}

} // namespace

// openDir_ starts at the working directory and is updated by each Open dialog.
KeymapWindow::KeymapWindow(std::filesystem::path sessionDir, QWidget* parent)
    : QMainWindow(parent), document_(std::move(sessionDir)), openDir_(QDir::current()),
      status_(new QLabel(this)) {
    setObjectName(text::kClass);
    setWindowTitle(text::kTitle);
    setWindowIcon(keyboardIcon());
    auto* file = menuBar()->addMenu(text::kFileMenu);
    connect(addCommand(file, 200, text::kNewFile), &QAction::triggered, this,
            &KeymapWindow::newFile);
    connect(addCommand(file, 201, text::kOpenFile), &QAction::triggered, this,
            &KeymapWindow::openFile);
    connect(addCommand(file, 202, text::kSave), &QAction::triggered, this, &KeymapWindow::saveFile);
    connect(addCommand(file, 203, text::kSaveAs), &QAction::triggered, this,
            &KeymapWindow::saveFileAs);
    file->addSeparator();
    connect(addCommand(file, 204, text::kExit), &QAction::triggered, this, &QWidget::close);
    connect(addCommand(file, 205, text::kAbout), &QAction::triggered, this, [this] {
        messageBox(
            this, QString("%1 %2\nKeyboard mapper of Telvora").arg(text::kProgram, TELVORA_VERSION),
            QMessageBox::Ok, QMessageBox::Information);
    });
    // Edit! and Help are actions placed straight on the menu bar, with no menu of their own.
    connect(addCommand(menuBar(), 206, text::kEdit), &QAction::triggered, this,
            &KeymapWindow::editKeyboard);
    connect(addCommand(menuBar(), 900, text::kHelp), &QAction::triggered, this, [this] {
        messageBox(this, text::kMainHelp, QMessageBox::Ok, QMessageBox::Information);
    });
    status_->setObjectName("status");
    status_->setMargin(12);
    setCentralWidget(status_);
    resize(480, 160);
    refresh();
}

// The window owns the action; registering an id a second time replaces its entry in commands_.
QAction* KeymapWindow::addCommand(QWidget* menu, int id, const char* label) {
    auto* action = new QAction(label, this);
    action->setObjectName(QString::number(id));
    menu->addAction(action);
    commands_[id] = action;
    return action;
}

QAction* KeymapWindow::command(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

// Save, Save As and Edit! are enabled only while a map is loaded. A new unsaved map reads "Key
// map: (no name) (changed)".
void KeymapWindow::refresh() {
    const bool loaded = document_.loaded();
    for (int id : {202, 203, 206})
        commands_[id]->setEnabled(loaded);
    QString name = document_.fileName().empty() ? QString("(no name)")
                                                : QString::fromStdString(document_.fileName());
    status_->setText(QString("Session-file directory: %1\nKey map: %2%3")
                         .arg(qs(document_.sessionDir()), loaded ? name : QString("none"),
                              document_.hasUnsavedChanges() ? " (changed)" : ""));
}

// No unsaved changes means nothing to ask. Yes returns whatever saveFile returns and No always
// continues. Outside closing, Cancel also continues, so New and Open go on as if No had been
// chosen.
bool KeymapWindow::settleUnsaved(bool closing) {
    if (!document_.hasUnsavedChanges()) return true;
    auto buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    auto answer =
        messageBox(this, text::kSaveChanges + QString::fromStdString(document_.fileName()), buttons,
                   QMessageBox::Question);
    if (answer == QMessageBox::Yes) return saveFile();
    return !(closing && answer == QMessageBox::Cancel);
}

void KeymapWindow::newFile() {
    if (!settleUnsaved(false)) return;
    NewDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    document_.create(dialog.kind());
    refresh();
    // A new map opens the keyboard dialog at once.
    editKeyboard();
}

void KeymapWindow::openFile() {
    if (!settleUnsaved(false)) return;
    OpenDialog dialog(openDir_, this);
    const int result = dialog.exec();
    // The directory is kept even when the dialog is cancelled, so the next Open starts where the
    // user browsed to.
    openDir_ = dialog.directory();
    if (result != QDialog::Accepted || dialog.selectedFile().empty()) return;
    auto file = dialog.selectedFile();
    auto status = document_.open(file);
    auto name = QString::fromStdString(file.filename().string());
    // BadSize is reported as a reading error; any other failure as a file that cannot be opened.
    // Neither path refreshes the window.
    if (status == keys::KbdStatus::BadSize)
        return (void)messageBox(this, text::kErrorReading + name);
    if (status != keys::KbdStatus::Ok) return (void)messageBox(this, text::kCantOpen + name);
    refresh();
    editKeyboard();
}

bool KeymapWindow::reportSave(keys::KbdStatus status) {
    // Refreshes before any message so the status line already shows the result.
    refresh();
    const QString path = qs(document_.savePath());
    switch (status) {
    case keys::KbdStatus::Ok: return true;
    case keys::KbdStatus::CannotCreate: messageBox(this, text::kCantCreate + path); return false;
    default: messageBox(this, text::kErrorWriting + path); return false;
    }
}

// An unnamed map goes through Save As to get a name.
bool KeymapWindow::saveFile() {
    if (!document_.loaded()) return false;
    if (document_.fileName().empty()) return saveFileAs();
    return reportSave(document_.save());
}

// The dialog is shown again after each failed save until the user saves or cancels. The previous
// name is put back first, so a failed name is never kept; the message therefore builds its path
// from the name the dialog holds.
bool KeymapWindow::saveFileAs() {
    if (!document_.loaded()) return false;
    SaveAsDialog dialog(document_, this);
    while (dialog.exec() == QDialog::Accepted) {
        auto previous = document_.fileName();
        document_.setFileName(dialog.fileName());
        auto status = document_.save();
        if (status == keys::KbdStatus::Ok) return reportSave(status);
        document_.setFileName(previous);
        messageBox(this, text::kCantCreateAsk + qs(document_.savePath(dialog.fileName())));
    }
    return false;
}

// Refreshes after the dialog because its Ok marks the map changed.
void KeymapWindow::editKeyboard() {
    if (!document_.loaded()) return;
    KeyboardDialog dialog(document_, this);
    dialog.exec();
    refresh();
}

// The window closes only when settleUnsaved allows it; otherwise the close is ignored and the
// window stays open.
void KeymapWindow::closeEvent(QCloseEvent* event) {
    if (settleUnsaved(true))
        event->accept();
    else
        event->ignore();
}

} // namespace telvora::keymap
