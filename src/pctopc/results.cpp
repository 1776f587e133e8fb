/*
 * Maps link results to their message text and turns an error code reported by the remote into a
 * result number.
 */
#include "pctopc/results.h"

#include "base/string_table.h"

namespace telvora::pctopc {

int remoteErrorResult(int code) {
    return code > 0 && code < 100 ? kRemoteErrorBase + code : kRemoteErrorBase;
}

std::string resultText(int result) {
    if (result == kOk || result == kUserCancelled) return {};
    if (result == kCarrierLost) return base::str(4005);
    const bool remote = result >= kRemoteErrorBase && result < kRemoteErrorBase + 100;
    // A remote result without a built-in text of its own falls back to message 1600; for example,
    // remote code 99 gives 1699.
    if (remote && !base::StringTable::builtIn().has(result)) return base::str(kRemoteErrorBase);
    return base::str(result);
}

} // namespace telvora::pctopc
