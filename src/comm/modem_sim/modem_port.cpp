/*
 * Presents HayesModem as a SerialPort. Each public call first runs catchUp, which advances the
 * modem to the clock and opens the remote end once a call has come up. It also moves modem output
 * into held_ for read and pumps the remote. Bytes for the far end collect in toRemote_ through the
 * modem's callback and leave in pumpRemote, while the far end's bytes go into modem.fromRemote.
 * The openers at the end route "modem:" devices here and apply speeds from the settings file to
 * the rest.
 */
#include "comm/modem_sim/modem_port.h"

#include "comm/modem_sim/remote_end.h"
#include "platform/ini_file.h"

#include <algorithm>
#include <chrono>
#include <sys/epoll.h>
#include <unistd.h>

namespace telvora::comm::modem {

namespace {
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// This bounds the bytes waiting for the far end; past it, write accepts nothing.
constexpr std::size_t kMaxToRemote = 64 * 1024;

// An entry nobody has put in the book answers as an unanswered line would.
Scenario nobodyThere() {
    Scenario s;
    s.outcome = Scenario::Outcome::NoCarrier;
    return s;
}
} // namespace

ModemPort::ModemPort(std::string name, platform::LineSettings settings, Clock clock, PhoneBook book,
                     ModemPortOptions options)
    : name_(std::move(name)), settings_(settings), clock_(clock ? std::move(clock) : steadyMs),
      book_(std::move(book)), options_(std::move(options)), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    lastMs_ = clock_();
    // When the book has entries, numbers not in it answer NO CARRIER; with an empty book, every
    // number connects under Scenario defaults.
    if (!book_.empty()) modem_.setDefaultScenario(nobodyThere());
    for (const auto& [number, entry] : book_)
        modem_.setScenario(number, entry.scenario);
    modem_.toRemote = [this](std::span<const std::uint8_t> bytes) {
        toRemote_.insert(toRemote_.end(), bytes.begin(), bytes.end());
    };
    // Only the number is recorded, and catchUp opens the remote later, which keeps remoteHangUp
    // from running inside the modem's own connect.
    modem_.onCallUp = [this](const std::string& number) { calling_ = number; };
    modem_.onCallDown = [this] { dropRemote(); };
    // The ring option rings once now, using the ringFrom entry's scenario or defaults, and advance
    // repeats it.
    if (options_.ring) {
        auto it = book_.find(options_.ringFrom);
        modem_.ring(it == book_.end() ? Scenario{} : it->second.scenario);
    }
}

ModemPort::~ModemPort() {
    // The remote is released before its epoll set is closed.
    remote_.reset();
    if (epoll_ >= 0) ::close(epoll_);
}

void ModemPort::callUp(const std::string& number) const {
    dropRemote();
    // An answered call has the number "", so the ringFrom entry supplies the far end.
    auto it = book_.find(number.empty() ? options_.ringFrom : number);
    // Without a target, the call stays up with no far end.
    if (it == book_.end() || it->second.target.empty()) return; // a call with nobody behind it
    auto r = OpenRemoteEnd(it->second.target, settings_);
    if (!r) {
        // A far end that fails to open ends the call with NO CARRIER.
        modem_.remoteHangUp();
        return;
    }
    remote_ = std::move(r.port);
    if (epoll_ >= 0 && remote_->fd() >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, remote_->fd(), &ev);
    }
}

void ModemPort::dropRemote() const {
    if (!remote_) return;
    if (epoll_ >= 0 && remote_->fd() >= 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, remote_->fd(), nullptr);
    remote_.reset();
    // Bytes not yet written to the dropped remote are discarded.
    toRemote_.clear();
}

// Watches the remote for room too while bytes wait for it, so they go out when it drains.
void ModemPort::watchRemote() const {
    if (!remote_ || epoll_ < 0 || remote_->fd() < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN | (toRemote_.empty() ? 0u : static_cast<unsigned>(EPOLLOUT));
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, remote_->fd(), &ev);
}

void ModemPort::pumpRemote() const {
    if (!remote_) return;
    if (!toRemote_.empty()) {
        // write may take only part of the bytes, and the rest stay queued in order.
        std::size_t n = remote_->write(toRemote_);
        toRemote_.erase(toRemote_.begin(), toRemote_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The carrier is read before the data: a far end that wrote and then went away still
    // has every byte it wrote delivered before the call ends.
    const bool there = remote_->modemLines().dcd;
    std::uint8_t buf[4096];
    // Reading stops once held_ reaches kMaxHeld, leaving the remainder in the remote for a later
    // call.
    while (held_.size() < kMaxHeld) {
        std::size_t want = std::min(sizeof buf, kMaxHeld - held_.size());
        std::size_t n = remote_->read(std::span(buf, want));
        if (n == 0) break;
        modem_.fromRemote(std::span<const std::uint8_t>(buf, n));
        auto out = modem_.takeOutput();
        held_.insert(held_.end(), out.begin(), out.end());
    }
    if (!there) {
        // This returns before watchRemote because onCallDown has already dropped remote_.
        modem_.remoteHangUp(); // NO CARRIER; the call-down drops the remote
        return;
    }
    watchRemote();
}

void ModemPort::catchUp() const {
    std::int64_t now = clock_();
    if (now > lastMs_) {
        // In steps of at most a second, so a long pause still rings and times out in order.
        for (std::int64_t left = now - lastMs_; left > 0; left -= 1000)
            modem_.advance(static_cast<int>(std::min<std::int64_t>(left, 1000)));
        lastMs_ = now;
    }
    if (calling_) {
        // calling_ is cleared before callUp, so each call that comes up is opened once.
        std::string number = *calling_;
        calling_.reset();
        callUp(number);
    }
    auto out = modem_.takeOutput();
    // Modem output past kMaxHeld is dropped.
    std::size_t room = kMaxHeld - std::min(kMaxHeld, held_.size());
    held_.insert(held_.end(), out.begin(),
                 out.begin() + static_cast<std::ptrdiff_t>(std::min(room, out.size())));
    pumpRemote();
}

std::size_t ModemPort::read(std::span<std::uint8_t> buf) {
    catchUp();
    // This returns 0 when nothing is held and never waits.
    std::size_t n = std::min(buf.size(), held_.size());
    std::copy_n(held_.begin(), n, buf.begin());
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::size_t ModemPort::write(std::span<const std::uint8_t> data) {
    catchUp();
    // Bytes for a far end that is slow to take them wait here, up to a bound.
    std::size_t n = std::min(data.size(), kMaxToRemote - std::min(kMaxToRemote, toRemote_.size()));
    modem_.fromComputer(data.first(n));
    pumpRemote();
    return n;
}

bool ModemPort::configure(const platform::LineSettings& s) {
    // The settings are only stored, and the modem does not use them.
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
    // Only DCD follows the modem; the other lines always read as on.
    l.cts = l.dsr = l.rts = l.dtr = true;
    return l;
}

platform::PortOpener WithModemPorts(platform::PortOpener next, std::function<PhoneBook()> book) {
    return [next = std::move(next), book = std::move(book)](const std::string& device,
                                                            const platform::LineSettings& s) {
        // rfind at 0 is a prefix test. Whatever follows "modem:" becomes the options, and book()
        // is called afresh at each open.
        if (device.rfind(kModemPrefix, 0) != 0) return next(device, s);
        platform::OpenResult r;
        r.port =
            std::make_unique<ModemPort>(device, s, ModemPort::Clock{}, book ? book() : PhoneBook{},
                                        ParseModemPortOptions(std::string_view(device).substr(
                                            std::string_view(kModemPrefix).size())));
        return r;
    };
}

namespace {

constexpr std::uint32_t kFastestSpeed = 20000000; // beyond any UART's clock

// A speed the user wrote: digits only, within what a line can do; anything else is none.
std::optional<std::uint32_t> speedOf(const std::string& text) {
    // At most eight digits keeps v below 10^8, well inside uint32. "9600" gives 9600, while
    // "9600bps", "0" or "30000000" give none.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + std::uint32_t(c - '0');
    }
    if (v == 0 || v > kFastestSpeed) return std::nullopt;
    return v;
}

} // namespace

platform::PortOpener ProgramPortOpener(const std::string& settingsPath, platform::PortOpener next) {
    auto atDeviceSpeed = [settingsPath, next = std::move(next)](const std::string& device,
                                                                const platform::LineSettings& s) {
        platform::LineSettings t = s;
        // The settings file is read at each open, and a missing file or no valid entry keeps the
        // session's speed.
        if (auto ini = platform::IniFile::load(settingsPath))
            if (auto speed = speedOf(ini->value("Port Speeds", device))) t.baud = *speed;
        return next(device, t);
    };
    // Modem devices are caught before atDeviceSpeed, so [Port Speeds] never applies to them.
    return WithModemPorts(std::move(atDeviceSpeed), [settingsPath] {
        auto ini = platform::IniFile::load(settingsPath);
        return ini ? ReadPhoneBook(*ini) : PhoneBook{};
    });
}

} // namespace telvora::comm::modem
