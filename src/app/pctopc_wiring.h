// PC-to-PC sessions in the main window: the program's link controller (core) runs the
// link; this opens the file manager over it once it has logged on for the user, lets the
// file manager go on after every step of the link, and ends the link when it closes.
#pragma once
#include "pctopc/link_controller.h"
#include "pctopc/ui/file_manager_window.h"

#include <QObject>
#include <QPointer>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class PcToPcWiring : public QObject {
    Q_OBJECT
public:
    explicit PcToPcWiring(shell::MainWindow& window);
    ~PcToPcWiring() override;

    pctopc::LinkController& controller() { return controller_; }
    bool running() const { return controller_.running(); }
    // The open file manager, or nullptr (tests drive it through its model).
    pctopc::ui::FileManagerWindow* fileManager() const { return manager_; }

private:
    void openFileManager();
    void closeFileManager();

    shell::MainWindow& window_;
    pctopc::LinkController controller_;
    QPointer<pctopc::ui::FileManagerWindow> manager_;
};

} // namespace telvora::app
