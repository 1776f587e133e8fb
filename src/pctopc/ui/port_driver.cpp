/*
 * Runs a HostaroLink over a serial port on the Qt event loop: readable data on the port's
 * descriptor and a 55 ms timer (which also ticks the link) both call step, which feeds received
 * bytes to the link, services the attached file manager and then runs the hook.
 */
#include "pctopc/ui/port_driver.h"

#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace telvora::pctopc::ui {

PortDriver::PortDriver(platform::SerialPort& port, HostaroLink& link, QObject* parent)
    : QObject(parent), port_(port), link_(link) {
    if (port.fd() >= 0) {
        readable_ = new QSocketNotifier(port.fd(), QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, [this] { step(); });
    }
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        link_.tick();
        step();
    });
    timer_->start(55);
}

void PortDriver::attach(FileManager* fm, std::function<void()> afterStep) {
    fm_ = fm;
    afterStep_ = std::move(afterStep);
}

void PortDriver::step() {
    std::vector<std::uint8_t> buf(1 << 14);
    // At most eight 16 KiB reads per step, so a port that keeps delivering data does not hold the
    // event loop; what is left waits for the next notification.
    for (int round = 0; round < 8; ++round) {
        link_.pump();
        const std::size_t n = port_.read(buf);
        if (n == 0) break;
        link_.feed({buf.data(), n});
    }
    link_.pump();
    if (fm_) fm_->service();
    link_.pump();
    if (afterStep_) afterStep_();
}

} // namespace telvora::pctopc::ui
