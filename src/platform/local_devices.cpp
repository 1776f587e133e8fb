// The login shell.
#include "platform/local_devices.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace telvora::platform {

// An empty $SHELL or an empty password-entry shell falls through to the next source, so the result
// is never empty.
std::string loginShell() {
    if (const char* s = std::getenv("SHELL"); s && *s) return s;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && *pw->pw_shell)
        return pw->pw_shell;
    return "/bin/sh";
}

} // namespace telvora::platform
