#include "comm/modem_sim/modem_port.h"

#include <algorithm>
#include <chrono>

namespace telvora::comm::modem {

namespace {
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

ModemPort::ModemPort(std::string name, platform::LineSettings settings, Clock clock)
    : name_(std::move(name)), settings_(settings), clock_(clock ? std::move(clock) : steadyMs) {
    lastMs_ = clock_();
}

void ModemPort::catchUp() const {
    std::int64_t now = clock_();
    if (now > lastMs_) {
        // In steps of at most a second, so a long pause still rings and times out in order.
        for (std::int64_t left = now - lastMs_; left > 0; left -= 1000)
            modem_.advance(static_cast<int>(std::min<std::int64_t>(left, 1000)));
        lastMs_ = now;
    }
    auto out = modem_.takeOutput();
    std::size_t room = kMaxHeld - std::min(kMaxHeld, held_.size());
    held_.insert(held_.end(), out.begin(),
                 out.begin() + static_cast<std::ptrdiff_t>(std::min(room, out.size())));
}

std::size_t ModemPort::read(std::span<std::uint8_t> buf) {
    catchUp();
    std::size_t n = std::min(buf.size(), held_.size());
    std::copy_n(held_.begin(), n, buf.begin());
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::size_t ModemPort::write(std::span<const std::uint8_t> data) {
    catchUp();
    modem_.fromComputer(data);
    return data.size();
}

bool ModemPort::configure(const platform::LineSettings& s) {
    settings_ = s;
    return true;
}

std::size_t ModemPort::pendingIn() const {
    catchUp();
    return held_.size();
}

void ModemPort::flushIn() {
    catchUp();
    held_.clear();
}

platform::ModemLines ModemPort::modemLines() const {
    catchUp();
    platform::ModemLines l;
    l.dcd = modem_.dcd();
    l.cts = l.dsr = l.rts = l.dtr = true;
    return l;
}

platform::PortOpener WithModemPorts(platform::PortOpener next) {
    return [next = std::move(next)](const std::string& device, const platform::LineSettings& s) {
        if (device.rfind(kModemPrefix, 0) != 0) return next(device, s);
        platform::OpenResult r;
        r.port = std::make_unique<ModemPort>(device, s);
        return r;
    };
}

} // namespace telvora::comm::modem
