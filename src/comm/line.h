// The open line as the program uses it: the port with the line monitor's one tap. Every
// byte read or written on the line passes here, whoever reads or writes it (the receive
// service, the sender, a transfer engine's link), so the monitor sees both directions.
//
// A LineOwner is whoever takes the received stream: the terminal by default, or a
// protocol, the PC-to-PC link or a macro that has claimed it (see ReceiveService).
#pragma once
#include "platform/serial_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace telvora::comm {

enum class LineDirection : std::uint8_t { Received, Sent };

class Line : public platform::SerialPort {
public:
    using Tap = std::function<void(LineDirection, std::span<const std::uint8_t>)>;

    explicit Line(std::unique_ptr<platform::SerialPort> port) : port_(std::move(port)) {}

    void setTap(Tap tap) { tap_ = std::move(tap); }
    platform::SerialPort& device() { return *port_; }

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override;
    bool configure(const platform::LineSettings& s) override { return port_->configure(s); }
    platform::LineSettings settings() const override { return port_->settings(); }
    std::size_t pendingIn() const override { return port_->pendingIn(); }
    std::size_t pendingOut() const override { return port_->pendingOut(); }
    void flushIn() override { port_->flushIn(); }
    void flushOut() override { port_->flushOut(); }
    void setBreak(bool on) override { port_->setBreak(on); }
    platform::ModemLines modemLines() const override { return port_->modemLines(); }
    std::uint16_t takeErrors() override { return port_->takeErrors(); }
    void resumeOutput() override { port_->resumeOutput(); }
    bool lost() const override { return port_->lost(); }
    int fd() const override { return port_->fd(); }
    std::string name() const override { return port_->name(); }

private:
    std::unique_ptr<platform::SerialPort> port_;
    Tap tap_;
};

// Takes received bytes in stream order.
class LineOwner {
public:
    virtual ~LineOwner() = default;
    // Returns how many of `bytes` were taken, from the front. Bytes not taken are offered
    // again on a later pass; the owner may also have handed the stream to another owner
    // (a claim) from inside this call, who then gets the rest at once.
    virtual std::size_t take(std::span<const std::uint8_t> bytes) = 0;
    // False while the owner takes nothing (the display paused): the line is not read.
    virtual bool acceptsBytes() const { return true; }
    // The line may have room again: owners that send (transfer engines) go on here.
    virtual void lineWritable() {}
    // True while the owner has output the line did not take yet.
    virtual bool wantsWrite() const { return false; }
    // Milliseconds until the owner wants a pass although the line may stay quiet (an
    // answer waiting out the peer's purge); none = only line events and ticks.
    virtual std::optional<int> wakeInMs() const { return std::nullopt; }
};

} // namespace telvora::comm
