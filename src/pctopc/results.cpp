#include "pctopc/results.h"

#include "shell/string_table.h"

namespace telvora::pctopc {

int remoteErrorResult(int code) {
    return code > 0 && code < 100 ? kRemoteErrorBase + code : kRemoteErrorBase;
}

std::string resultText(int result) {
    if (result == kOk || result == kUserCancelled) return {};
    if (result == kCarrierLost) return shell::str(4005);
    const bool remote = result >= kRemoteErrorBase && result < kRemoteErrorBase + 100;
    if (remote && !shell::StringTable::builtIn().has(result)) return shell::str(kRemoteErrorBase);
    return shell::str(result);
}

} // namespace telvora::pctopc
