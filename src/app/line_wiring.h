// The line in the main window: while a session is open its descriptor is watched, for
// data while someone takes received bytes and for room while output waits, and every
// readiness runs the program's one line service (receive road, sender, claimant).
#pragma once
#include <QObject>
#include <QPointer>

namespace telvora::shell {
class MainWindow;
}
namespace telvora::comm::ui {
class LineWatcher;
}

namespace telvora::app {

class LineWiring : public QObject {
    Q_OBJECT
public:
    explicit LineWiring(shell::MainWindow& window);

private:
    void opened();
    void closed();

    shell::MainWindow& window_;
    QPointer<comm::ui::LineWatcher> watcher_;
};

} // namespace telvora::app
