// Line error texts and the latch that keeps one on show.
#include "comm/line_errors.h"

namespace telvora::comm {

// Each case is one bit on its own; a value with several bits set, such as 5, gets the default
// text.
std::string LineErrorText(std::uint16_t errorBits) {
    switch (errorBits) {
    case 1: return "Rcv OverRun Error";
    case 2: return "UART OverRun Error";
    case 4: return "Parity Error";
    case 8: return "Frameing Error";
    case 16: return "Break Detected";
    case 32: return "CTS Timeout";
    case 64: return "DSR Timeout";
    case 128: return "RLSD Timeout";
    default: return "Comm Error";
    }
}

LineErrorLatch::Pass LineErrorLatch::onReceivePass(std::uint16_t errorBits, bool monitorOpen) {
    Pass p;
    // Trace: an error shown with the latch at 0 leaves it at 2 after this pass, and eight passes
    // later it is 10, so the next pass blanks the field and can show a new error; while
    // monitorOpen is false the count only grows.
    if (monitorOpen && latch_ > 9) {
        p.clearField = true;
        latch_ = 0;
    }
    if (errorBits != 0 && monitorOpen && latch_ == 0) {
        p.show = LineErrorText(errorBits);
        latch_ = 1;
    }
    if (latch_ != 0) ++latch_;
    return p;
}

} // namespace telvora::comm
