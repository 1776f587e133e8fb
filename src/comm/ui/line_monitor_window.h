// The line monitor window: the "MONITOR" dialog shown modelessly beside the main window,
// opened by System > Monitor (220), which stays greyed while it is open. It hands the
// program's line events and ticks to the core procedure (comm/line_monitor_dialog.h).
#pragma once
#include "comm/line_monitor_dialog.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/program.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::comm::ui {

class LineMonitorWindow : public QObject {
    Q_OBJECT
public:
    explicit LineMonitorWindow(shell::MainWindow& window);
    ~LineMonitorWindow() override;

    // Command 220: shows the monitor (raises it when it is already open).
    void open();
    bool isOpen() const { return open_; }
    dialogs::BuiltDialog* dialog() const { return dialog_; }
    const LineMonitor& model() const { return model_; }

    // From the program: a byte or the line opening or closing; one tick.
    void lineEvent(shell::Program::LineEvent e, std::span<const std::uint8_t> bytes);
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closed();

    shell::MainWindow& window_;
    LineMonitor model_; // mode and "Strip Bit 8" outlive the dialog
    std::unique_ptr<LineMonitorProcedure> procedure_;
    QPointer<dialogs::BuiltDialog> dialog_;
    bool open_ = false;
};

// Registers command 220 with the main window and the monitor's program hooks (line
// events and the tick), chained after those already set.
void installLineMonitor(shell::MainWindow& window);

} // namespace telvora::comm::ui
