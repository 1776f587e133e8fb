/*
 * Watches the open line's descriptor with a LineWatcher that is made at session start and deleted
 * at stop. The watcher's callbacks run the program's line service and report whether it wants to
 * read, to write or to wait. Changed wants and each tick refresh it.
 */
#include "app/line_wiring.h"

#include "comm/ui/line_watcher.h"
#include "shell/ui/main_window.h"

namespace telvora::app {

LineWiring::LineWiring(shell::MainWindow& window) : QObject(&window), window_(window) {
    auto& program = window.program();
    program.sessionStarted.add([this] { opened(); });
    program.sessionStopped.add([this] { closed(); });
    program.onLineWantsChanged = [this] {
        if (watcher_) watcher_->refresh();
    };
    // The tick has serviced the line itself; what is wanted may have changed with it.
    window.addTickListener([this] {
        if (watcher_) watcher_->refresh();
    });
}

void LineWiring::opened() {
    auto& program = window_.program();
    // An earlier session's watcher is deleted first, and the QPointer then reads null.
    delete watcher_;
    if (!program.line()) return;
    watcher_ = new comm::ui::LineWatcher(
        program.line()->fd(),
        {[&program] { return program.serviceLine(); }, [&program] { return program.wantsRead(); },
         [&program] { return program.wantsWrite(); }, [&program] { return program.wakeInMs(); }},
        this);
}

void LineWiring::closed() {
    delete watcher_;
}

} // namespace telvora::app
