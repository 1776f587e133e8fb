// The tick dispatcher: run once per 55 ms tick. It advances the clocks, ends breaks,
// watches the carrier, serves attention requests and then calls the step routine of the
// current activity state. Subsystems register their steps; missing ones do nothing.
#pragma once
#include "base/host.h"
#include "shell/activity.h"

#include <functional>
#include <map>
#include <string>

namespace telvora::shell {

struct DispatcherHooks {
    std::function<void(std::uint32_t freeTicks)> macroTimeouts; // macro wait deadlines
    std::function<void()> endBreak;                             // clear the line break
    std::function<void()> ddeTimeouts;
    std::function<bool()> carrierPresent; // DCD of the open port
    // The open port's device has gone (see SerialPort::lost): a carrier lost at once, on
    // any connection, without the grace a dropped DCD gets.
    std::function<bool()> lineLost;
    std::function<void()> resumeMacroAfterAttention;
    std::function<void()> refreshMonitor;              // line lamps
    std::function<void(const std::string&)> showClock; // "00:00:00"
    // Carrier lost for good (state 414 timed out): the owner ends transfers, shows 4005
    // and sets the hang-up state.
    std::function<void()> carrierLost;
};

class TickDispatcher {
public:
    using Step = std::function<void()>;

    TickDispatcher(ActivityState& a, base::Host& host) : a_(a), host_(host) {}

    DispatcherHooks& hooks() { return hooks_; }
    // The routine run on each tick while the activity state is `value`.
    void setStep(int value, Step step) { steps_[value] = std::move(step); }

    // One tick. Not re-entered: a tick that arrives while one runs (a message box's
    // local loop) is skipped.
    void tick();

    // The connect clock text for the seconds since the connection began.
    static std::string clockText(long long seconds);
    // Reset the clock for a new connection.
    void startConnectClock(std::time_t now);

private:
    void carrierCheck();
    void serveAttention();
    void updateConnectClock();

    ActivityState& a_;
    base::Host& host_;
    DispatcherHooks hooks_;
    std::map<int, Step> steps_;
    bool inTick_ = false;
};

} // namespace telvora::shell
