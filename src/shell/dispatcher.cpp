/*
 * Runs once per tick against the shared ActivityState, which the dispatcher holds by reference and
 * does not own. Each tick advances both tick counters, fires the macro and DDE timeout hooks, ends
 * a timed line break and checks for a lost device or a dropped modem carrier. After that it serves
 * any attention request, refreshes the line monitor, and runs the step registered for the current
 * state. A DCD drop parks the state in CarrierCheck, and carrierCheck either restores the saved
 * state or reports the carrier lost once the grace has run out.
 */
#include "shell/dispatcher.h"

#include "base/host.h"

#include <cstdio>

namespace telvora::shell {
namespace {

// About two seconds of carrier loss are forgiven before hanging up.
constexpr std::uint32_t kCarrierGraceTicks = 36;
// The caption flashes about twice a second while attention is requested.
constexpr std::uint32_t kFlashTicks = 9;

// The carrier check itself, the three hang-up states and NeverAssigned are not watched, so a
// hang-up in progress cannot raise a second carrier loss.
bool carrierWatched(int s) {
    return s != state::CarrierCheck && s != state::HangUp1 && s != state::HangUp2 &&
           s != state::HangUp3 && s != state::NeverAssigned;
}

// Clears the flag on every exit from tick, including its early returns.
struct TickGuard {
    bool& flag;
    explicit TickGuard(bool& f) : flag(f) { flag = true; }
    ~TickGuard() { flag = false; }
};

} // namespace

void TickDispatcher::tick() {
    if (inTick_) return;
    TickGuard guard(inTick_);
    ++a_.stateClock;
    ++a_.freeTicks;
    if (hooks_.macroTimeouts) hooks_.macroTimeouts(a_.freeTicks);
    if (a_.breakEndsAt && a_.freeTicks >= a_.breakEndsAt) {
        a_.breakEndsAt = 0;
        if (hooks_.endBreak) hooks_.endBreak();
    }
    if (hooks_.ddeTimeouts) hooks_.ddeTimeouts();
    // A vanished device is reported on any connection kind, and it is checked before DCD.
    if (carrierWatched(a_.state) && hooks_.lineLost && hooks_.lineLost()) {
        if (hooks_.carrierLost) hooks_.carrierLost();
        return;
    }
    // Only modem connections get the grace. For example, at stateClock 100 the deadline becomes
    // 136, and carrierCheck first decides at tick 137.
    if (a_.connection == ConnectionKind::Modem && carrierWatched(a_.state) &&
        hooks_.carrierPresent && !hooks_.carrierPresent()) {
        a_.savedState = a_.state;
        a_.state = state::CarrierCheck;
        a_.stateDeadline = a_.stateClock + kCarrierGraceTicks;
        return;
    }
    serveAttention();
    if (hooks_.refreshMonitor) hooks_.refreshMonitor();
    // While in CarrierCheck, no registered step runs.
    if (a_.state == state::CarrierCheck) {
        carrierCheck();
        return;
    }
    auto it = steps_.find(a_.state);
    // The state is captured before the step runs, because the step may change it; the connect
    // clock follows the state that actually ran.
    const int ran = a_.state;
    if (it != steps_.end() && it->second) it->second();
    if (ran == state::Terminal || ran == state::Select) updateConnectClock();
}

void TickDispatcher::carrierCheck() {
    if (a_.stateClock <= a_.stateDeadline) return;
    if (hooks_.carrierPresent && hooks_.carrierPresent()) {
        a_.state = a_.savedState;
        return;
    }
    if (hooks_.carrierLost) hooks_.carrierLost();
}

void TickDispatcher::serveAttention() {
    if (a_.attention == Attention::None) return;
    // Once the window is active, the request ends; a macro that waited for it is resumed.
    if (host_.isActive()) {
        const bool macroWaits = a_.attention == Attention::MacroWaits;
        a_.attention = Attention::None;
        if (macroWaits && hooks_.resumeMacroAfterAttention) hooks_.resumeMacroAfterAttention();
        return;
    }
    // For example, freeTicks 50 against attentionFlashAt 50 flashes the caption and schedules the
    // next flash at 59.
    if (a_.freeTicks >= a_.attentionFlashAt) {
        a_.attentionFlashAt = a_.freeTicks + kFlashTicks;
        host_.flashCaption();
    }
}

std::string TickDispatcher::clockText(long long seconds) {
    // Hours wrap at 24. For example, 90061 seconds is 25 h 1 min 1 s, which shows as "01:01:01".
    if (seconds < 0) seconds = 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (seconds / 3600) % 24,
                  (seconds / 60) % 60, seconds % 60);
    return buf;
}

void TickDispatcher::startConnectClock(std::time_t now) {
    a_.connectTime = now;
    a_.lastClockSecond = now;
    if (hooks_.showClock) hooks_.showClock("00:00:00");
}

void TickDispatcher::updateConnectClock() {
    std::time_t now = std::time(nullptr);
    // The clock is redrawn at most once per wall-clock second.
    if (now == a_.lastClockSecond) return;
    a_.lastClockSecond = now;
    if (hooks_.showClock) hooks_.showClock(clockText(now - a_.connectTime));
}

} // namespace telvora::shell
