// A serial line on a termios descriptor: a serial device or pty slave opened by path
// (non-blocking, locked with flock, TIOCEXCL, raw mode), or our end of a pseudo-terminal
// (the master of a pty pair or of an "exec:" program).
#pragma once
#include "platform/open_result.h"
#include "platform/serial_port.h"

#include <string>

namespace telvora::platform {

class TermiosPort : public SerialPort {
public:
    enum class Kind {
        Device,    // a serial device or a pty slave: raw mode, full settings
        PtyMaster, // our end of a pty: only the framing is set, the other side owns its modes
    };

    // Takes ownership of fd (closed by the destructor).
    TermiosPort(int fd, std::string name, Kind kind);
    ~TermiosPort() override;
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    // Opens a device or pty path exclusively with the given settings.
    static OpenResult open(const std::string& path, const LineSettings& s);

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const LineSettings& s) override;
    LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override;
    std::size_t pendingOut() const override;
    void flushIn() override;
    void flushOut() override;
    void setBreak(bool on) override;
    ModemLines modemLines() const override;
    std::uint16_t takeErrors() override;
    void resumeOutput() override;
    bool lost() const override;
    int fd() const override { return fd_; }
    std::string name() const override { return name_; }

protected:
    // Closes the descriptor early (a hang-up on a pty); later calls do nothing.
    void closeDescriptor();
    // True while the other end of a pseudo-terminal is open (no POLLHUP).
    bool peerOpen() const;

private:
    struct ErrorCounts {
        int overrun = 0, bufOverrun = 0, parity = 0, frame = 0, brk = 0;
    };
    bool readErrorCounts(ErrorCounts& c) const;
    // True when the driver holds about `baud` (see the .cpp).
    bool speedTaken(std::uint32_t baud) const;
    void setModemControl(const LineSettings& s);
    // Notes a failed read or write (errno set) that means the device is gone.
    void noteFailure(int err);

    int fd_;
    std::string name_;
    Kind kind_;
    LineSettings settings_;
    ErrorCounts lastCounts_;
    bool breakOn_ = false;
    mutable bool lost_ = false;
};

} // namespace telvora::platform
