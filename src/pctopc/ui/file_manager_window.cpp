/*
 * Builds the two-pane transfer window and mirrors a FileManager model into it. Widget signals
 * write the user's patterns, selections and options into the model's public fields and call its
 * actions, and the model calls back through changed(), ask() and show(). The model is created only
 * after every widget exists, and refresh() rebuilds the lists from it while refreshing_ keeps
 * selection signals from writing back. A copy hides this window behind a confirmation dialog and
 * then a progress window, and closeProgress() brings the window back when the copy ends.
 */
#include "pctopc/ui/file_manager_window.h"

#include "base/string_table.h"
#include "dialogs/ui/built_dialog.h"
#include "pctopc/date_text.h"
#include "pctopc/results.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace telvora::pctopc::ui {

namespace {

// The question that ConfirmCopyProc's callback asks through ask() before a copy that moves files.
constexpr int kMoveQuestion = 1596;

// Used for display only; callers that hand a name back to the model keep its original spelling
// elsewhere, such as in the item's UserRole data.
QString lowerText(const std::string& s) {
    return QString::fromStdString(s).toLower();
}

// Ids 1578 to 1709 go through resultText, so a remote error without its own text reads as an
// unknown remote error and a user cancel gives empty text; other ids come straight from the string
// table. The extra text is appended before line breaks are applied, so 1602 with "a.txt" becomes
// resultText(1602) followed by "a.txt".
QString messageText(int id, std::string_view extra) {
    const std::string t = id >= 1578 && id < 1710 ? resultText(id) : base::str(id);
    return QString::fromStdString(base::lineBreaks(t + std::string(extra)));
}

QPushButton* button(const QString& text, QWidget* parent) {
    return new QPushButton(text, parent);
}

// A label whose "&" letter moves the focus to the field beside it.
QLabel* labelFor(const QString& text, QWidget* field) {
    // The label is created on the field's parent so it lands in the same box; a field without a
    // parent leaves the label without one.
    auto* l = new QLabel(text, field->parentWidget());
    l->setBuddy(field);
    return l;
}

// Returns the names from UserRole rather than the lower-cased display text; being a set, it loses
// the order in which items were picked.
QSet<QString> selectedTexts(QListWidget* w) {
    QSet<QString> s;
    for (auto* item : w->selectedItems())
        s.insert(item->data(Qt::UserRole).toString());
    return s;
}

} // namespace

// progressProc_'s cancel reaches the model only while it is running; keep is false for the discard
// button.
FileManagerWindow::FileManagerWindow(HostaroLink& link, const std::string& localDir,
                                     QWidget* parent)
    : QDialog(parent), progressProc_([this](bool keep) {
          if (model_ && model_->running()) model_->cancel(keep);
      }) {
    setWindowTitle("Pc to Pc Transfer");
    auto* row = new QHBoxLayout(this);
    // Stretch factors 3, 2 and 3 give the two panes equal width and the middle column less.
    row->addWidget(buildRemotePane(), 3);
    row->addWidget(buildMiddle(), 2);
    row->addWidget(buildLocalPane(), 3);
    // Made last: the model reports changes from its constructor on, to a finished window.
    model_ = std::make_unique<FileManager>(link, *this, localDir);
    // refresh() needs model_, so it runs only after make_unique; it fills both panes from whatever
    // the model holds before start() lists the remote.
    showPage(Buttons);
    refresh();
}

FileManagerWindow::~FileManagerWindow() = default;

// ---------------------------------------------------------------------------------------
// Building

QWidget* FileManagerWindow::buildRemotePane() {
    // Directory label across row 0, files and subdirectories side by side in row 1, then the
    // pattern and except fields and the Select button.
    auto* box = new QGroupBox("Remote Computer", this);
    auto* g = new QGridLayout(box);
    remoteDir_ = new QLabel(box);
    remoteFiles_ = new QListWidget(box);
    // In MultiSelection each click toggles one item, so several files can be picked without
    // modifier keys.
    remoteFiles_->setSelectionMode(QAbstractItemView::MultiSelection);
    remoteDirs_ = new QListWidget(box);
    remotePattern_ = new QLineEdit("*.*", box);
    // Twelve characters fit a DOS 8.3 name, for example "FILENAME.EXT".
    remotePattern_->setMaxLength(12);
    remoteExcept_ = new QLineEdit(box);
    remoteExcept_->setMaxLength(12);
    auto* select = button("&Select", box);
    g->addWidget(remoteDir_, 0, 0, 1, 2);
    g->addWidget(remoteFiles_, 1, 0);
    g->addWidget(remoteDirs_, 1, 1);
    g->addWidget(labelFor("S&how:", remotePattern_), 2, 0);
    g->addWidget(remotePattern_, 2, 1);
    g->addWidget(labelFor("&Except:", remoteExcept_), 3, 0);
    g->addWidget(remoteExcept_, 3, 1);
    g->addWidget(select, 4, 0, 1, 2);
    // refreshing_ is raised around clearSelection so the local list's handler returns early
    // instead of running takeSelections a second time; only a non-empty selection clears the other
    // side, so deselecting the last remote file leaves the local picks alone.
    connect(remoteFiles_, &QListWidget::itemSelectionChanged, this, [this] {
        if (refreshing_) return;
        if (!remoteFiles_->selectedItems().isEmpty()) {
            refreshing_ = true;
            localFiles_->clearSelection(); // one list at a time
            refreshing_ = false;
        }
        takeSelections();
    });
    // itemActivated fires on a double click or Enter, not on a plain selection.
    connect(remoteDirs_, &QListWidget::itemActivated, this, [this] { onRemoteDirActivated(); });
    connect(remoteDirs_, &QListWidget::itemSelectionChanged, this, [this] { takeSelections(); });
    connect(remotePattern_, &QLineEdit::returnPressed, this, [this] {
        // The pattern reaches the model only when Enter is pressed, and relistRemote is called
        // with it stored.
        model_->remotePattern = remotePattern_->text().toStdString();
        model_->relistRemote();
    });
    // The except text is read only when Select is pressed, not on every edit.
    connect(select, &QPushButton::clicked, this, [this] {
        model_->remoteExcept = remoteExcept_->text().toStdString();
        model_->selectRemote();
    });
    return box;
}

QWidget* FileManagerWindow::buildLocalPane() {
    auto* box = new QGroupBox("This Computer", this);
    auto* g = new QGridLayout(box);
    localDir_ = new QLabel(box);
    localFiles_ = new QListWidget(box);
    localFiles_->setSelectionMode(QAbstractItemView::MultiSelection);
    localDirs_ = new QListWidget(box);
    localPattern_ = new QLineEdit("*.*", box);
    localPattern_->setMaxLength(12);
    localExcept_ = new QLineEdit(box);
    localExcept_->setMaxLength(12);
    // Se&lect, Sho&w and Excep&t use letters other than the remote pane's s, h and e, so each Alt
    // shortcut in the dialog stays unique.
    auto* select = button("Se&lect", box);
    g->addWidget(localDir_, 0, 0, 1, 2);
    g->addWidget(localFiles_, 1, 0);
    g->addWidget(localDirs_, 1, 1);
    g->addWidget(labelFor("Sho&w:", localPattern_), 2, 0);
    g->addWidget(localPattern_, 2, 1);
    g->addWidget(labelFor("Excep&t:", localExcept_), 3, 0);
    g->addWidget(localExcept_, 3, 1);
    g->addWidget(select, 4, 0, 1, 2);
    connect(localFiles_, &QListWidget::itemSelectionChanged, this, [this] {
        if (refreshing_) return;
        if (!localFiles_->selectedItems().isEmpty()) {
            refreshing_ = true;
            remoteFiles_->clearSelection();
            refreshing_ = false;
        }
        takeSelections();
    });
    connect(localDirs_, &QListWidget::itemActivated, this, [this] { onLocalDirActivated(); });
    connect(localDirs_, &QListWidget::itemSelectionChanged, this, [this] { takeSelections(); });
    // Unlike the remote pattern, this calls the model's refreshLocal.
    connect(localPattern_, &QLineEdit::returnPressed, this, [this] {
        model_->localPattern = localPattern_->text().toStdString();
        model_->refreshLocal();
    });
    connect(select, &QPushButton::clicked, this, [this] {
        model_->localExcept = localExcept_->text().toStdString();
        model_->selectLocal();
    });
    return box;
}

QWidget* FileManagerWindow::buildMiddle() {
    // Pages are added in the order of the Page enum, because showPage uses the enum value as the
    // stack index.
    middle_ = new QStackedWidget(this);
    middle_->addWidget(buildButtons());
    middle_->addWidget(buildRename());
    middle_->addWidget(buildCreateDir());
    middle_->addWidget(buildOptions());
    middle_->addWidget(buildInfo());
    return middle_;
}

QWidget* FileManagerWindow::buildButtons() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    // Copy>> copies from the remote pane on the left to this computer on the right, and <<Copy the
    // other way, matching where the panes stand.
    auto* toLocal = button("C&opy>>", w);
    auto* toRemote = button("<<&Copy", w);
    auto* options = button("O&ptions...", w);
    auto* del = button("&Delete", w);
    auto* rename = button("&Rename", w);
    auto* mkdir = button("Cre&ate Dir", w);
    auto* info = button("&Info", w);
    auto* exit = button("E&xit", w);
    for (auto* b : {toLocal, toRemote, options, del, rename, mkdir, info, exit})
        v->addWidget(b);
    v->addStretch();
    // refresh() enables these four only from privilege 3 up.
    remoteChanging_ = {options, del, rename, mkdir};
    connect(toLocal, &QPushButton::clicked, this, [this] { onCopy(Side::Remote); });
    connect(toRemote, &QPushButton::clicked, this, [this] { onCopy(Side::Local); });
    connect(options, &QPushButton::clicked, this, [this] { showPage(OptionsPanel); });
    connect(del, &QPushButton::clicked, this, [this] { model_->deleteSelected(); });
    connect(rename, &QPushButton::clicked, this, [this] {
        // The panel works on the local side whenever any local file is selected, and otherwise on
        // the remote side; only the first name in the selection is offered.
        panelSide_ = model_->localSelected.empty() ? Side::Remote : Side::Local;
        const auto& sel =
            panelSide_ == Side::Local ? model_->localSelected : model_->remoteSelected;
        // The name is lower-cased for display on both sides; onRename upper-cases remote names
        // again.
        renameFrom_->setText(sel.empty() ? QString() : lowerText(*sel.begin()));
        showPage(RenamePanel);
    });
    connect(mkdir, &QPushButton::clicked, this, [this] { showPage(CreateDirPanel); });
    connect(info, &QPushButton::clicked, this, [this] { onInfo(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    return w;
}

QWidget* FileManagerWindow::buildRename() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    renameFrom_ = new QLabel(w);
    renameTo_ = new QLineEdit(w);
    renameTo_->setMaxLength(12);
    auto* go = button("Rename", w);
    auto* back = button("Return", w);
    v->addWidget(new QLabel("Current Name:", w));
    v->addWidget(renameFrom_);
    v->addWidget(new QLabel("New Name:", w));
    v->addWidget(renameTo_);
    v->addWidget(go);
    v->addWidget(back);
    v->addStretch();
    connect(go, &QPushButton::clicked, this, [this] { onRename(); });
    connect(back, &QPushButton::clicked, this, [this] { showPage(Buttons); });
    return w;
}

QWidget* FileManagerWindow::buildCreateDir() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    newDir_ = new QLineEdit(w);
    newDir_->setMaxLength(12);
    auto* remote = button("Create Remote", w);
    auto* local = button("Create Local", w);
    auto* back = button("Return", w);
    v->addWidget(new QLabel("Directory Name:", w));
    v->addWidget(newDir_);
    v->addWidget(remote);
    v->addWidget(local);
    v->addWidget(back);
    v->addStretch();
    // Remote directory names are sent upper-cased, while local ones go as typed; the field is
    // cleared either way.
    connect(remote, &QPushButton::clicked, this, [this] {
        model_->makeRemoteDir(newDir_->text().toUpper().toStdString());
        newDir_->clear();
    });
    connect(local, &QPushButton::clicked, this, [this] {
        model_->makeLocalDir(newDir_->text().toStdString());
        newDir_->clear();
    });
    connect(back, &QPushButton::clicked, this, [this] { showPage(Buttons); });
    return w;
}

QWidget* FileManagerWindow::buildOptions() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    optSubdirs_ = new QCheckBox("Include Subdirectories", w);
    optCreate_ = new QCheckBox("Create Subdirectories", w);
    optReplace_ = new QCheckBox("Replace Existing Files", w);
    optMove_ = new QCheckBox("Delete Source after Copy", w);
    auto* back = button("Return", w);
    for (QWidget* c : {static_cast<QWidget*>(optSubdirs_), static_cast<QWidget*>(optCreate_),
                       static_cast<QWidget*>(optReplace_), static_cast<QWidget*>(optMove_),
                       static_cast<QWidget*>(back)})
        v->addWidget(c);
    v->addStretch();
    connect(back, &QPushButton::clicked, this, [this] {
        // The checkboxes reach model_->options only when Return is pressed, in the order of the
        // struct's members: subdirectories, create, replace, move.
        model_->options = {optSubdirs_->isChecked(), optCreate_->isChecked(),
                           optReplace_->isChecked(), optMove_->isChecked()};
        showPage(Buttons);
    });
    return w;
}

QWidget* FileManagerWindow::buildInfo() {
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    infoName_ = new QLabel(w);
    infoDate_ = new QLabel(w);
    infoTime_ = new QLabel(w);
    infoSize_ = new QLabel(w);
    auto* back = button("Return", w);
    g->addWidget(new QLabel("Name:", w), 0, 0);
    g->addWidget(infoName_, 0, 1);
    g->addWidget(new QLabel("Date:", w), 1, 0);
    g->addWidget(infoDate_, 1, 1);
    g->addWidget(new QLabel("Time:", w), 2, 0);
    g->addWidget(infoTime_, 2, 1);
    g->addWidget(new QLabel("Size:", w), 3, 0);
    g->addWidget(infoSize_, 3, 1);
    g->addWidget(back, 4, 0, 1, 2);
    // Row 5 takes the spare height, so rows 0 to 4 stay at the top.
    g->setRowStretch(5, 1);
    connect(back, &QPushButton::clicked, this, [this] { showPage(Buttons); });
    return w;
}

// ---------------------------------------------------------------------------------------
// Showing the model

void FileManagerWindow::showPage(Page p) {
    middle_->setCurrentIndex(p);
}

void FileManagerWindow::refresh() {
    // refreshing_ stays raised throughout, so clear() and setSelected() do not fire takeSelections
    // and overwrite the model's selection with a half-built list.
    refreshing_ = true;
    const Listing& r = model_->remote();
    remoteDir_->setText(lowerText(r.directory));
    remoteFiles_->clear();
    for (const auto& f : r.files) {
        auto* item = new QListWidgetItem(lowerText(f), remoteFiles_);
        // UserRole keeps the name exactly as listed, and the item is reselected by looking that
        // name up in the model's set.
        item->setData(Qt::UserRole, QString::fromStdString(f));
        item->setSelected(model_->remoteSelected.count(f) != 0);
    }
    remoteDirs_->clear();
    for (const auto& d : r.subdirs) {
        // Brackets mark a directory, for example "[games]".
        auto* item = new QListWidgetItem("[" + lowerText(d) + "]", remoteDirs_);
        item->setData(Qt::UserRole, QString::fromStdString(d));
    }
    // Drives follow the subdirectories, with drive 2 shown as "[-c-]". They carry their number in
    // UserRole+1 and no UserRole text, which is how onRemoteDirActivated tells them from
    // directories and why takeSelections reads a selected drive as an empty name.
    for (const int d : r.drives) {
        auto* item = new QListWidgetItem(QString("[-%1-]").arg(QChar('a' + d)), remoteDirs_);
        item->setData(Qt::UserRole + 1, d);
    }
    // Local names are shown as given, not lower-cased.
    localDir_->setText(QString::fromStdString(model_->localDir()));
    localFiles_->clear();
    for (const auto& f : model_->local().files) {
        auto* item = new QListWidgetItem(QString::fromStdString(f), localFiles_);
        item->setData(Qt::UserRole, QString::fromStdString(f));
        item->setSelected(model_->localSelected.count(f) != 0);
    }
    localDirs_->clear();
    for (const auto& d : model_->local().subdirs) {
        auto* item = new QListWidgetItem("[" + QString::fromStdString(d) + "]", localDirs_);
        item->setData(Qt::UserRole, QString::fromStdString(d));
    }
    // Buttons follow the privilege level.
    for (auto* b : remoteChanging_)
        b->setEnabled(model_->privilege() >= 3);
    // Below privilege 2 the remote directory list is disabled, so neither a directory nor a drive
    // can be changed.
    remoteDirs_->setEnabled(model_->privilege() >= 2);
    refreshing_ = false;
}

// opening_ holds open()'s return value; only when it is true can changed() close the window over a
// failed first listing.
void FileManagerWindow::start() {
    opening_ = model_->open();
}

void FileManagerWindow::changed() {
    if (!model_ || !middle_) return; // the model reports while the window is being built
    if (!model_->running()) {
        // std::exchange clears opening_ the first time the model is idle, so only the first
        // listing's failure closes the window; after that, only a lost carrier does.
        const bool firstListFailed = std::exchange(opening_, false) && model_->lastResult() != kOk;
        if (firstListFailed || model_->lastResult() == kCarrierLost) {
            reject();
            return;
        }
    }
    const CurrentCopy& c = model_->currentCopy();
    // While a copy is active the progress window is opened once and then updated; once the model
    // is idle it is closed and this window is shown again.
    if (model_->running() && c.active) {
        if (!progress_) openProgress();
        updateProgress();
    } else if (!model_->running()) {
        closeProgress();
    }
    if (middle_->currentIndex() == InfoPanel) showInfo();
    // The lists are not rebuilt on every progress report of a running copy, only when no copy is
    // active.
    if (!model_->running() || !c.active) refresh();
}

void FileManagerWindow::updateProgress() {
    const CurrentCopy& c = model_->currentCopy();
    if (!c.active || !progress_) return;
    // show() fills the progress window's counters and returns the percent done, which the bar,
    // when there is one, mirrors.
    const int percent = CopyProgressProc::show(*progress_, c, model_->linkProgress());
    if (progressBar_) progressBar_->setValue(percent);
}

// The progress window lives for one copy; the bar takes the place of its frame.
void FileManagerWindow::openProgress() {
    // progress_ is a QPointer, so it reads null once the dialog is destroyed; a null return leaves
    // the copy running with no progress window.
    progress_ = dialogs::openBuiltInDialog("PCPCXFFILEL", progressProc_, this);
    if (!progress_) return;
    // Its close button stops the copy as "Cancel & Discard" does.
    connect(progress_, &QDialog::finished, this, [this] {
        if (model_->running()) model_->cancel(false);
    });
    // The bar is laid over the dialog's Bar control at its geometry and that control is hidden; a
    // dialog without the control gets no bar, and progressBar_ stays null.
    if (QWidget* frame = progress_->widget(progress_id::Bar)) {
        progressBar_ = new QProgressBar(progress_);
        progressBar_->setRange(0, 100);
        progressBar_->setGeometry(frame->geometry());
        frame->hide();
        progressBar_->show();
    }
}

void FileManagerWindow::closeProgress() {
    if (progress_) {
        // Disconnecting first keeps the finished signal from close() from cancelling the model.
        progress_->disconnect(this);
        progress_->close();
    }
    progress_ = nullptr;
    progressBar_ = nullptr;
    // Shows the window only if onCopy hid it, and clears the flag so a second call does nothing.
    if (std::exchange(hiddenForCopy_, false)) QDialog::show();
}

void FileManagerWindow::takeSelections() {
    if (refreshing_) return;
    // The model's sets are replaced wholesale from both file lists on every call, not updated by
    // difference.
    const auto rs = selectedTexts(remoteFiles_), ls = selectedTexts(localFiles_);
    model_->remoteSelected.clear();
    for (const auto& s : rs)
        model_->remoteSelected.insert(s.toStdString());
    model_->localSelected.clear();
    for (const auto& s : ls)
        model_->localSelected.insert(s.toStdString());
    const auto rd = remoteDirs_->selectedItems(), ld = localDirs_->selectedItems();
    // Only the first selected entry counts, and a drive entry, having no UserRole text, gives an
    // empty name.
    model_->remoteDirSelected =
        rd.isEmpty() ? "" : rd[0]->data(Qt::UserRole).toString().toStdString();
    model_->localDirSelected =
        ld.isEmpty() ? "" : ld[0]->data(Qt::UserRole).toString().toStdString();
    // On the rename or info panel, a new selection updates the shown name, and on the info panel
    // the new file's details are requested as well; an empty selection leaves the panel as it was.
    if (middle_->currentIndex() == RenamePanel || middle_->currentIndex() == InfoPanel) {
        const auto& sel =
            panelSide_ == Side::Local ? model_->localSelected : model_->remoteSelected;
        if (!sel.empty()) {
            renameFrom_->setText(lowerText(*sel.begin()));
            if (middle_->currentIndex() == InfoPanel) onInfo();
        }
    }
}

void FileManagerWindow::onRemoteDirActivated() {
    auto* item = remoteDirs_->currentItem();
    // Ignored while the model is running, so a remote directory change never starts during another
    // job.
    if (!item || model_->running()) return;
    // Data in UserRole+1 marks a drive entry built by refresh(); otherwise the entry is a
    // subdirectory name.
    const QVariant drive = item->data(Qt::UserRole + 1);
    if (drive.isValid())
        model_->changeRemoteDrive(drive.toInt());
    else
        model_->changeRemoteDir(item->data(Qt::UserRole).toString().toStdString());
}

void FileManagerWindow::onLocalDirActivated() {
    // Unlike the remote side, this runs even while the model is running.
    auto* item = localDirs_->currentItem();
    if (item) model_->changeLocalDir(item->data(Qt::UserRole).toString().toStdString());
}

// The user confirms what goes where and with which options; this window stays hidden
// from the question until the copy has ended.
void FileManagerWindow::onCopy(Side from) {
    if (model_->running()) return;
    CopyPlan plan;
    plan.from = from;
    // The remote directory and remote file names enter the plan lower-cased, while local names go
    // as they are.
    const std::string remoteDir = lowerText(model_->remote().directory).toStdString();
    plan.sourcePath = from == Side::Remote ? remoteDir : model_->localDir();
    plan.destinationPath = from == Side::Remote ? model_->localDir() : remoteDir;
    const auto& selected = from == Side::Remote ? model_->remoteSelected : model_->localSelected;
    for (const auto& f : selected)
        plan.files.push_back(from == Side::Remote ? lowerText(f).toStdString() : f);
    // Every subdirectory of the source listing except "." and ".." goes into the plan, whatever is
    // selected.
    for (const auto& d : from == Side::Remote ? model_->remote().subdirs : model_->local().subdirs)
        if (d != "." && d != "..") plan.subdirs.push_back(d);
    plan.privilege = model_->privilege();
    plan.options = model_->options;
    // The move question goes through ask(), so a test's answerQuestion answers it too.
    ConfirmCopyProc proc(std::move(plan), [this] { return ask(kMoveQuestion, ""); });
    hide();
    // hiddenForCopy_ tells closeProgress to show this window again when the copy ends.
    hiddenForCopy_ = true;
    // Any dialog result but 1 cancels, and the window comes back with nothing copied.
    if (dialogs::runBuiltInDialog("XFCONFIRM", proc, parentWidget()) != 1) {
        hiddenForCopy_ = false;
        QDialog::show();
        return;
    }
    // Options changed in the confirmation become the model's options.
    model_->options = proc.options();
    // When copy() refuses or the copy is already over, closeProgress shows the window again at
    // once.
    if (!model_->copy(from) || !model_->running()) closeProgress();
}

void FileManagerWindow::onRename() {
    const std::string from = renameFrom_->text().toStdString(),
                      to = renameTo_->text().toStdString();
    renameTo_->clear();
    // The new-name field is cleared even when nothing is renamed, but the current name is cleared
    // only after a rename was requested.
    if (from.empty() || to.empty()) return;
    // Remote renames send both names upper-cased; local ones send them as they stand in the
    // fields.
    if (panelSide_ == Side::Local)
        model_->renameLocal(from, to);
    else
        model_->renameRemote(QString::fromStdString(from).toUpper().toStdString(),
                             QString::fromStdString(to).toUpper().toStdString());
    renameFrom_->clear();
}

void FileManagerWindow::onInfo() {
    // Local details come back from localInfo at once and are shown here; remote details arrive
    // later, and changed() calls showInfo once the model reports them.
    panelSide_ = model_->localSelected.empty() ? Side::Remote : Side::Local;
    if (panelSide_ == Side::Local) {
        if (model_->localInfo(*model_->localSelected.begin())) showInfo();
    } else if (!model_->remoteSelected.empty()) {
        model_->remoteInfo(*model_->remoteSelected.begin());
    }
    showPage(InfoPanel);
}

void FileManagerWindow::showInfo() {
    const auto& i = model_->info();
    // With no info yet, the labels keep what they showed before.
    if (!i) return;
    infoName_->setText(lowerText(i->name));
    infoDate_->setText(QString::fromStdString(dosDateText(i->date)));
    infoTime_->setText(QString::fromStdString(dosTimeText(i->time)));
    infoSize_->setText(QString::number(i->size));
}

// ---------------------------------------------------------------------------------------
// Questions and messages

bool FileManagerWindow::ask(int messageId, std::string_view extra) {
    if (answerQuestion) return answerQuestion(messageId, extra);
    // Any answer but Yes counts as No.
    return QMessageBox::question(this, "Pc to Pc Confirmation", messageText(messageId, extra)) ==
           QMessageBox::Yes;
}

void FileManagerWindow::show(int messageId, std::string_view extra) {
    if (answerQuestion) return; // a test reads what was shown from the model
    QMessageBox::warning(this, "Pc to Pc Transfer", messageText(messageId, extra));
}

} // namespace telvora::pctopc::ui
