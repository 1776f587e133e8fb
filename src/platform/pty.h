// A fresh pseudo-terminal: the master descriptor and the slave's path.
#pragma once
#include <string>

namespace telvora::platform {

struct PtyMaster {
    int fd = -1;           // non-blocking, close-on-exec; owned by the caller
    std::string slavePath; // e.g. "/dev/pts/7"
    int errnum = 0;        // set when fd < 0
};

PtyMaster openPtyMaster();

} // namespace telvora::platform
