// Drives a link and its file manager over a serial port in a Qt program: the link is fed
// whenever the port has data (a socket notifier on its descriptor), pumped after every
// step, and ticked by a 55 ms timer; the file manager resumes whenever the link is done.
#pragma once
#include "pctopc/file_manager.h"
#include "pctopc/link.h"
#include "platform/serial_port.h"

#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

namespace telvora::pctopc::ui {

class PortDriver : public QObject {
    Q_OBJECT
public:
    PortDriver(platform::SerialPort& port, HostaroLink& link, QObject* parent = nullptr);
    // The file manager to resume and a hook run after every step (to show progress).
    void attach(FileManager* fm, std::function<void()> afterStep);

private:
    void step();
    platform::SerialPort& port_;
    HostaroLink& link_;
    FileManager* fm_ = nullptr;
    std::function<void()> afterStep_;
    QSocketNotifier* readable_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace telvora::pctopc::ui
