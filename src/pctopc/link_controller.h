// The one owner of the PC-to-PC link in the running program. When a PC-to-PC session has
// connected (at once on a direct line, after the modem's connect on a dialled one) it
// claims the received stream, logs on with the session's password and keeps the link for
// the file manager or for a macro's PCTOPC( calls. The link runs as a step of the tick
// dispatcher in the on-line states (its time-outs are counted in those ticks) and from the
// receive road whenever the line has data or room, so nothing waits for a tick that
// the line could answer sooner. Its end gives the line back to the terminal.
#pragma once
#include "comm/line.h"
#include "pctopc/link.h"
#include "shell/activity.h"
#include "shell/events.h"

#include <functional>
#include <memory>

namespace telvora::shell {
class Program;
}
namespace telvora::transfer {
class SerialLink;
}

namespace telvora::pctopc {

class LinkController : public comm::LineOwner {
public:
    // The activity states the link runs in: on line, and on line with the display paused.
    static constexpr int kStates[] = {shell::state::Terminal, shell::state::Select};
    // An unanswered logon (a host started by the line itself may not listen yet) is tried
    // this often in all, this many ticks apart.
    static constexpr int kLogonAttempts = 3;
    static constexpr int kLogonRetryTicks = 6;

    explicit LinkController(shell::Program& program);
    ~LinkController() override;
    LinkController(const LinkController&) = delete;
    LinkController& operator=(const LinkController&) = delete;

    // Whether a session starting now is a macro's (asked when the link starts): then the
    // link logs on and stays open for the macro's PCTOPC( calls, with no file manager.
    std::function<bool()> macroMode;

    bool running() const { return link_ != nullptr; }
    // From the session's start until the logon has ended.
    bool loggingOn() const { return starting_ || loggingOn_; }
    int logonAttempts() const { return logonAttempts_; }
    // The running link, or nullptr.
    HostaroLink* link() { return link_.get(); }
    // The logged-on link a macro may use, or nullptr: also while the line hangs up or its
    // carrier is in doubt, when an operation could only wait for a dead line.
    HostaroLink* macroLink() const;

    // Ends the link and the connection (the file manager's Exit): a local line is closed,
    // a call hung up.
    void close();

    // The link has logged on for the user: the file manager opens over link().
    shell::Events<> loggedOn;
    // After every step of the link and when it ends (the file manager and a waiting macro
    // go on).
    shell::Events<> stepped;
    // The link has ended and the line is the terminal's again (the file manager closes).
    shell::Events<> ended;

    // comm::LineOwner: the received stream while the link runs.
    std::size_t take(std::span<const std::uint8_t> bytes) override;
    void lineWritable() override;
    bool wantsWrite() const override;

private:
    void start();
    void step();
    void afterStep();
    bool logonEnded();
    bool retryLogon();
    void end(bool closeLine);
    void hangUp();

    shell::Program& program_;
    std::unique_ptr<transfer::SerialLink> line_;
    std::unique_ptr<HostaroLink> link_;
    // An ended link lives until the next start: it may end inside its own call.
    std::unique_ptr<transfer::SerialLink> retiredLine_;
    std::unique_ptr<HostaroLink> retired_;
    bool starting_ = false; // a PC-to-PC session has started; the link starts once on line
    bool loggingOn_ = false;
    bool inMacroMode_ = false;
    int logonAttempts_ = 0;
    int retryTicks_ = 0; // ticks until the next logon attempt, 0 = none waits
    int startedId_ = 0, stoppedId_ = 0;
};

} // namespace telvora::pctopc
