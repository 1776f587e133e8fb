/*
 * Main window of the dialog editor: menus, file and clipboard commands, undo, and the modal option
 * and test dialogs built around one DesignView. The view reports each edit with the design before
 * it; edited() pushes that onto a bounded undo stack and marks the window unclean, and
 * saveQuestion() runs before any command that drops the shown design: New, Open, Cut, Paste,
 * closing and the end of the desktop session. Designs pass to and from text through
 * writeDialogText and readDialogText, for files and the clipboard alike. Actions are kept in
 * commands_ by command id so updateCommands() can enable Save, Undo and Paste.
 */
#include "editor_window.h"

#include "design_view.h"
#include "help_dialog.h"
#include "option_dialogs.h"
#include "position_window.h"
#include "texts.h"

#include "dialogs/design_template.h"
#include "dialogs/dialog_text.h"
#include "dialogs/ui/built_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSaveFile>
#include <QSessionManager>
#include <QTimer>

namespace telvora::dlgedit {

using dialogs::DialogDesign;

namespace {

// A definition holds at most 101 lines of a few hundred bytes; a file much larger than
// that is no dialog text.
constexpr qint64 kMaxFileSize = 1 << 20;
// Once the stack holds more than this many designs, the oldest is dropped.
constexpr std::size_t kMaxUndo = 100;

QString qs(std::string_view s) {
    // The explicit length means the view needs no terminating NUL.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Test mode: any push button ends the dialog, as it ends a macro's modal dialog.
class TestProcedure : public dialogs::DialogProcedure {
public:
    explicit TestProcedure(const dialogs::DialogTemplate& t) : template_(t) {}
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override {
        // Only clicks can end the test dialog.
        if (what != dialogs::Notify::Clicked) return;
        const dialogs::ControlTemplate* c = template_.control(id);
        // control() may give null for an id the template lacks, so only the OK and Cancel ids end
        // the dialog then.
        const bool push = c && (c->kind == dialogs::ControlKind::PushButton ||
                                c->kind == dialogs::ControlKind::DefPushButton);
        if (push || id == dialogs::IdOk || id == dialogs::IdCancel) items.end(id); // Enter, Esc
    }

private:
    const dialogs::DialogTemplate& template_;
};

} // namespace

// dir_ is the folder the file dialogs open in; it follows the last file opened or saved.
EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent), dir_(QDir::currentPath()) {
    setObjectName("tvdlged");
    view_ = new DesignView(this);
    setCentralWidget(view_);
    position_ = new PositionWindow(this);
    buildMenus();
    connect(view_, &DesignView::edited, this, &EditorWindow::edited);
    connect(view_, &DesignView::selectionChanged, this, &EditorWindow::showSelection);
    connect(view_, &DesignView::optionsRequested, this, &EditorWindow::options);
    connect(view_, &DesignView::refused, this, &EditorWindow::message);
    // A clipboard change re-evaluates whether Paste is enabled.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &EditorWindow::updateCommands);
    // The end of the desktop session asks the save question too.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& m) {
        // Declining the save question cancels the session's shutdown; release() runs either way.
        if (m.allowsInteraction() && !saveQuestion()) m.cancel();
        m.release();
    });
    resize(720, 520);
    // Runs last: newDesign() needs the view, and its setClean() enables actions through commands_,
    // which buildMenus() filled.
    newDesign();
}

// The id is both the action's data and its key in commands_, where updateCommands() finds it.
QAction* EditorWindow::add(QMenu* menu, int id, const QString& text, std::function<void()> act) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    connect(a, &QAction::triggered, this, std::move(act));
    commands_.insert(id, a);
    return a;
}

void EditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(text::kFileMenu);
    add(file, CmdNew, "&New File...", [this] { newFile(); });
    add(file, CmdOpen, "&Open File...", [this] { openCommand(); });
    add(file, CmdSave, "&Save", [this] { save(); });
    add(file, CmdSaveAs, "&Save As...", [this] { saveAs(); });
    file->addSeparator();
    add(file, CmdExit, "E&xit", [this] { close(); });
    add(file, CmdAbout, "A&bout Dialog Editor", [this] { about(); });

    QMenu* edit = menuBar()->addMenu(text::kEditMenu);
    add(edit, CmdUndo, "&Undo", [this] { undo(); })->setShortcut(QKeySequence::Undo);
    edit->addSeparator();
    add(edit, CmdCut, "Cut Dialog", [this] { cut(); });
    add(edit, CmdCopy, "Copy Dialog", [this] { copy(); });
    add(edit, CmdPaste, "Paste Dialog", [this] { paste(); });
    edit->addSeparator();
    add(edit, CmdTest, "&Test Dialog", [this] { testDialog(); })->setShortcut(Qt::Key_F5);
    connect(edit, &QMenu::aboutToShow, this, &EditorWindow::updateCommands);

    QMenu* items = menuBar()->addMenu(text::kItemsMenu);
    // Each item kind gets one action that starts placing that kind in the view.
    for (const auto& k : dialogs::itemKinds()) {
        QAction* a = items->addAction(qs(k.menuText));
        a->setData(k.command);
        const dialogs::ItemKind kind = k.kind;
        connect(a, &QAction::triggered, this, [this, kind] { view_->startPlacing(kind); });
        commands_.insert(k.command, a);
    }
    // Help is an action directly on the menu bar, with no menu under it.
    QAction* help = menuBar()->addAction(text::kHelpMenu);
    help->setData(int(CmdHelp));
    connect(help, &QAction::triggered, this, &EditorWindow::help);
    commands_.insert(CmdHelp, help);
}

void EditorWindow::message(const QString& text) {
    QString shown = text;
    // A '^' in a message marks a line break.
    shown.replace('^', '\n');
    QMessageBox box(QMessageBox::Warning, text::kTitle, shown, QMessageBox::Ok, this);
    box.exec();
}

void EditorWindow::updateTitle() {
    setWindowTitle(QString(text::kTitlePrefix) + " " +
                   (path_.isEmpty() ? QString(text::kUntitled) : QFileInfo(path_).fileName()));
}

void EditorWindow::updateCommands() {
    // Save is enabled only with a file path; without one, save() itself would fall back to Save
    // As.
    commands_[CmdSave]->setEnabled(!path_.isEmpty());
    commands_[CmdUndo]->setEnabled(!undo_.empty());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    commands_[CmdPaste]->setEnabled(data && data->hasText());
}

void EditorWindow::setClean(bool clean) {
    clean_ = clean;
    updateCommands();
}

void EditorWindow::edited(const DialogDesign& before) {
    undo_.push_back(before);
    // The 101st entry pushes out the oldest one.
    if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
    setClean(false);
}

void EditorWindow::undo() {
    if (undo_.empty()) return;
    // setDesign() counts as no edit, so undoing adds no new undo entry; the window stays unclean
    // even if this returns to the saved design.
    view_->setDesign(undo_.back());
    undo_.pop_back();
    setClean(false);
}

void EditorWindow::showSelection() {
    const int s = view_->selected();
    if (s == kSelectFrame)
        position_->showFrame(view_->design().frame);
    else if (s >= 0)
        position_->showItem(view_->design().items[std::size_t(s)]);
    else
        position_->showNothing();
}

void EditorWindow::placePositionWindow() {
    const QRect g = frameGeometry();
    position_->adjustSize();
    // Puts the position window's bottom right corner on the main window's bottom right corner.
    position_->move(g.right() - position_->frameGeometry().width(),
                    g.bottom() - position_->frameGeometry().height());
}

void EditorWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    placePositionWindow();
}
void EditorWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    placePositionWindow();
}
void EditorWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Once the main window is mapped, so the window manager keeps the tool window above it.
    QTimer::singleShot(0, this, [this] {
        position_->show();
        placePositionWindow();
    });
}

void EditorWindow::newDesign() {
    DialogDesign d;
    // The default frame is sized from the view's current size.
    d.frame = view_->newFrame();
    view_->setDesign(d);
    // Only clears the selection; setDesign() keeps a frame selection.
    view_->select(kSelectNone);
    undo_.clear();
    path_.clear();
    setClean(true);
    updateTitle();
}

bool EditorWindow::saveQuestion() {
    // A clean design needs no question and lets the caller go on.
    if (clean_) return true;
    QMessageBox box(QMessageBox::Question, text::kTitle,
                    text::kSaveChanges +
                        (path_.isEmpty() ? QString(text::kUntitled) : QFileInfo(path_).fileName()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    switch (box.exec()) {
    // Yes saves; a failed or cancelled save returns false, so the caller stops too.
    case QMessageBox::Yes: return path_.isEmpty() ? saveAs() : saveTo(path_);
    // No marks the design clean, so a later question in the same command does not ask again.
    case QMessageBox::No: setClean(true); return true;
    default: return false;
    }
}

void EditorWindow::newFile() {
    if (saveQuestion()) newDesign();
}

void EditorWindow::loadText(const std::string& text) {
    const dialogs::DialogTextRead r = dialogs::readDialogText(text);
    DialogDesign d = r.design;
    if (d.frame.cx <= 0 || d.frame.cy <= 0) d.frame = view_->newFrame(); // no DIALOGBOX read
    view_->setDesign(d);
    view_->select(kSelectNone);
    undo_.clear();
    // On a read error the part that was read is still shown, with the error text on a second line.
    if (!r.ok())
        message(QString(text::kErrorCreatingDlg) + "^" + qs(dialogs::textErrorMessage(r.error)));
}

bool EditorWindow::openFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        message(text::kCantOpen + path);
        return false;
    }
    // The size is checked before anything is read.
    if (f.size() > kMaxFileSize) {
        message(text::kNoMemory);
        return false;
    }
    const qint64 size = f.size();
    const QByteArray bytes = f.read(size);
    // A read shorter than the file's size counts as an error.
    if (bytes.size() < size) {
        message(text::kErrorReading + path);
        return false;
    }
    // The path is kept and the design marked clean even when loadText() reported a read error.
    path_ = QFileInfo(path).absoluteFilePath();
    dir_ = QFileInfo(path_).absolutePath();
    loadText(bytes.toStdString());
    setClean(true);
    updateTitle();
    return true;
}

void EditorWindow::openCommand() {
    if (!saveQuestion()) return;
    QFileDialog dialog(this, "Open Dialog File", dir_, "Dialog Files (*.DLG *.dlg)");
    dialog.setObjectName("open");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    openFile(dialog.selectedFiles().first());
}

bool EditorWindow::saveTo(const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        message(text::kCantCreate + path);
        return false;
    }
    // QSaveFile replaces the target only on commit(), after the whole text was written, so a
    // failed write leaves the old file in place.
    const std::string text = dialogs::writeDialogText(view_->design());
    if (f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.commit()) {
        message(text::kErrorWriting + path);
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    dir_ = QFileInfo(path_).absolutePath();
    setClean(true);
    updateTitle();
    return true;
}

void EditorWindow::save() {
    if (path_.isEmpty())
        saveAs();
    else
        saveTo(path_);
}

bool EditorWindow::saveAs() {
    QFileDialog dialog(this, "Save File", dir_, "Dialog Files (*.DLG *.dlg)");
    dialog.setObjectName("saveAs");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked below in our own words
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // An untitled design suggests the name temp.dlg.
    dialog.selectFile(path_.isEmpty() ? QString("temp.dlg") : QFileInfo(path_).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString path = dialog.selectedFiles().first();
    if (QFileInfo::exists(path)) {
        QMessageBox box(QMessageBox::Question, text::kTitle,
                        text::kReplaceExisting + QFileInfo(path).fileName(),
                        QMessageBox::Yes | QMessageBox::No, this);
        // Anything but Yes cancels, and the false result makes saveQuestion() stop its caller.
        if (box.exec() != QMessageBox::Yes) return false;
    }
    return saveTo(path);
}

void EditorWindow::about() {
    QMessageBox::about(this, "About Dialog Editor",
                       QString("<b>tvdlged</b> %1<br>%2")
                           .arg(QCoreApplication::applicationVersion(), text::kTitle));
}

void EditorWindow::copy() {
    QApplication::clipboard()->setText(qs(dialogs::writeDialogText(view_->design())));
}

void EditorWindow::cut() {
    // Cut empties the view, so unsaved changes are offered for saving first.
    if (!saveQuestion()) return;
    copy();
    const QString keep = path_;
    newDesign();
    path_ = keep; // the file on disk still holds the design; no question about the empty one
    updateTitle();
    updateCommands();
}

void EditorWindow::paste() {
    const QString text = QApplication::clipboard()->text();
    // The limit is compared with the text's length in UTF-16 code units, not its size in bytes.
    if (text.size() > kMaxFileSize) return message(text::kNoMemory);
    // An empty clipboard is ignored before any save question is asked.
    if (text.isEmpty() || !saveQuestion()) return;
    loadText(text.toStdString());
    // A pasted design is on no disk, so it counts as unsaved; loadText() has already cleared undo.
    setClean(false);
}

void EditorWindow::options(int which) {
    const auto show = [this](const std::string& s) { message(qs(s)); };
    DialogDesign next = view_->design();
    if (which == kSelectFrame) {
        // The option procedures edit a copy of the frame or item; show passes their messages on to
        // the message box.
        FrameOptions proc(next.frame, show);
        dialogs::BuiltDialog d(frameOptionsTemplate(), &proc, this);
        if (d.run() != dialogs::IdOk) return;
        next.frame = proc.frame();
    } else if (which >= 0) {
        auto& item = next.items[std::size_t(which)];
        const auto tmpl = itemOptionsTemplate(item.kind);
        // A kind without an options template opens nothing.
        if (!tmpl) return;
        ItemOptions proc(item, show);
        dialogs::BuiltDialog d(*tmpl, &proc, this);
        if (d.run() != dialogs::IdOk) return;
        item = proc.item();
    } else {
        return;
    }
    // The view still holds the unchanged design here; next is a separate copy.
    const DialogDesign before = view_->design();
    view_->setDesign(next);
    view_->select(which);
    edited(before); // any OK counts as a change
}

void EditorWindow::testDialog() {
    // The test runs on a template built from the current design; its result is ignored and the
    // design stays as it was.
    const dialogs::DialogTemplate t = dialogs::designTemplate(view_->design());
    TestProcedure proc(t);
    dialogs::BuiltDialog d(t, &proc, this);
    d.setObjectName("testDialog");
    d.run();
}

void EditorWindow::help() {
    HelpDialog h(this);
    h.exec();
}

void EditorWindow::closeEvent(QCloseEvent* e) {
    // Cancelling the save question keeps the window open.
    if (saveQuestion())
        e->accept();
    else
        e->ignore();
}

} // namespace telvora::dlgedit
