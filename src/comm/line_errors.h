// Line errors as the line monitor reports them: the text of an error is shown in its
// "Last Error:" field for 9 receive passes (about half a second), during which further
// errors are not shown; errors are reported nowhere else and never stop reception.
#pragma once
#include <cstdint>
#include <string>

namespace telvora::comm {

// "Rcv OverRun Error", "Parity Error", ... for one error value; "Comm Error" otherwise.
std::string LineErrorText(std::uint16_t errorBits);

class LineErrorLatch {
public:
    struct Pass {
        bool clearField = false; // blank the "Last Error:" field
        std::string show;        // text to show, when not empty
    };
    // One pass of the receive loop with the error bits polled in it.
    Pass onReceivePass(std::uint16_t errorBits, bool monitorOpen);

private:
    int latch_ = 0; // 0: nothing shown; else passes since the text was shown, plus one
};

} // namespace telvora::comm
