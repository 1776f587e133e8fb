// The two-pane file manager window ("Pc to Pc Transfer"): remote lists on the left, this
// computer's on the right, the command buttons and their panels in the middle. A copy is
// confirmed first ("XFCONFIRM") and runs with its own progress window ("PCPCXFFILEL", the
// two cancel buttons) while this window is hidden; both dialogs come from the one builder.
// Thin over pctopc::FileManager: every action is the model's; the window shows its state
// after each change.
#pragma once
#include "dialogs/ui/built_dialog.h"
#include "pctopc/copy_dialogs.h"
#include "pctopc/file_manager.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QCheckBox;
class QProgressBar;
class QStackedWidget;

namespace telvora::pctopc::ui {

class FileManagerWindow : public QDialog, public FileManagerHost {
    Q_OBJECT
public:
    FileManagerWindow(HostaroLink& link, const std::string& localDir, QWidget* parent = nullptr);
    ~FileManagerWindow() override;

    FileManager& model() { return *model_; }
    // Questions are asked with message boxes unless a test answers them.
    std::function<bool(int, std::string_view)> answerQuestion;

    bool ask(int messageId, std::string_view extra) override;
    void show(int messageId, std::string_view extra) override;
    void changed() override;
    using QDialog::show;
    // Lists the remote side for the first time; the window closes when that fails (the
    // model has shown why) or whenever the carrier is lost.
    void start();
    // Shows the running copy's counters (called as the line moves).
    void updateProgress();
    // The progress window of the running copy, or nullptr.
    dialogs::BuiltDialog* progressWindow() const { return progress_; }

private:
    enum Page { Buttons, RenamePanel, CreateDirPanel, OptionsPanel, InfoPanel };
    QWidget* buildRemotePane();
    QWidget* buildLocalPane();
    QWidget* buildMiddle();
    QWidget* buildButtons();
    QWidget* buildRename();
    QWidget* buildCreateDir();
    QWidget* buildOptions();
    QWidget* buildInfo();
    void openProgress();
    void closeProgress();
    void refresh();
    void showPage(Page p);
    void takeSelections();
    void onRemoteDirActivated();
    void onLocalDirActivated();
    void onCopy(Side from);
    void onRename();
    void onInfo();
    void showInfo();

    std::unique_ptr<FileManager> model_; // null until the widgets are built
    bool refreshing_ = false;
    bool opening_ = false;
    Side panelSide_ = Side::Local;
    QLabel *remoteDir_ = nullptr, *localDir_ = nullptr;
    QListWidget *remoteDirs_ = nullptr, *remoteFiles_ = nullptr;
    QListWidget *localDirs_ = nullptr, *localFiles_ = nullptr;
    QLineEdit *remotePattern_ = nullptr, *remoteExcept_ = nullptr;
    QLineEdit *localPattern_ = nullptr, *localExcept_ = nullptr;
    QStackedWidget* middle_ = nullptr;
    QList<QPushButton*> remoteChanging_; // buttons a restricted user may not use
    QLabel* renameFrom_ = nullptr;
    QLineEdit *renameTo_ = nullptr, *newDir_ = nullptr;
    QCheckBox *optSubdirs_ = nullptr, *optCreate_ = nullptr, *optReplace_ = nullptr,
              *optMove_ = nullptr;
    QLabel *infoName_ = nullptr, *infoDate_ = nullptr, *infoTime_ = nullptr, *infoSize_ = nullptr;
    CopyProgressProc progressProc_;
    QPointer<dialogs::BuiltDialog> progress_;
    QProgressBar* progressBar_ = nullptr;
    bool hiddenForCopy_ = false;
};

} // namespace telvora::pctopc::ui
