// bplus_host: the host end of a B+ link, for tests and for trying the program by hand
// (run it from an "exec:" port). It speaks on its standard input and output, which
// should be a terminal; it sets that terminal to raw mode.
//
// It is written from the protocol description alone and shares no code with the
// program's engine, so that the two check each other.
//
//   bplus_host [options] COMMAND...
//   COMMAND: download LOCAL NAME   send LOCAL to the PC under NAME (T/D)
//            upload NAME SAVE      ask the PC for NAME (T/U) and save it to SAVE
//   options: --ws N --wr N --bs N --cm N --dr N --di N   the host's parameters
//            --qs HEX16            the host's quote set (16 hex digits)
//            --timeout-ms N        wait for an answer (default 2000)
//            --fault KIND@N        see faults.h (repeatable)
//            --log FILE            what happened, one line per event
//            --banner TEXT         shown before the ENQ
//            --wait-key            wait for one key from the PC before the ENQ
//            --linger SECONDS      stay on the line after the last command
//            --no-params           skip the '+' exchange (after the ENQ)
//            --hostile NAME        same as download, but the name goes out as given
#include "host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace bphost;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: bplus_host [options] (download LOCAL NAME | upload NAME SAVE)...\n");
    return 2;
}

bool number(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < 0 || v > 255) return false;
    out = static_cast<int>(v);
    return true;
}

bool quoteSet(const char* s, unsigned char (&qs)[8]) {
    if (std::strlen(s) != 16) return false;
    for (int i = 0; i < 8; ++i) {
        char pair[3] = {s[2 * i], s[2 * i + 1], 0};
        char* end = nullptr;
        qs[i] = static_cast<unsigned char>(std::strtoul(pair, &end, 16));
        if (*end) return false;
    }
    return true;
}

void rawMode(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
}

} // namespace

int main(int argc, char** argv) {
    Config cfg;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string opt = argv[i];
        const char* val = i + 1 < argc ? argv[i + 1] : nullptr;
        int n = 0;
        auto param = [&](int& field) {
            if (!val || !number(val, n)) return false;
            field = n;
            ++i;
            return true;
        };
        bool ok = true;
        if (opt == "--ws")
            ok = param(cfg.ws);
        else if (opt == "--wr")
            ok = param(cfg.wr);
        else if (opt == "--bs")
            ok = param(cfg.bs);
        else if (opt == "--cm")
            ok = param(cfg.cm);
        else if (opt == "--dr")
            ok = param(cfg.dr);
        else if (opt == "--di")
            ok = param(cfg.di);
        else if (opt == "--qs")
            ok = val && quoteSet(val, cfg.qs) && ++i;
        else if (opt == "--timeout-ms")
            ok = val && (cfg.timeoutMs = std::atoi(val)) > 0 && ++i;
        else if (opt == "--linger")
            ok = val && (cfg.lingerSeconds = std::atoi(val)) >= 0 && ++i;
        else if (opt == "--fault")
            ok = val && cfg.faults.add(val) && ++i;
        else if (opt == "--log")
            ok = val && (cfg.logPath = val, true) && ++i;
        else if (opt == "--banner")
            ok = val && (cfg.banner = val, true) && ++i;
        else if (opt == "--wait-key")
            cfg.waitKey = true;
        else if (opt == "--no-params")
            cfg.params = false;
        else
            ok = false;
        if (!ok) return usage();
    }
    for (; i < argc; ++i) {
        const std::string what = argv[i];
        if ((what == "download" || what == "upload") && i + 2 < argc) {
            cfg.commands.push_back({what == "download", argv[i + 1], argv[i + 2]});
            i += 2;
        } else {
            return usage();
        }
    }
    if (isatty(0)) rawMode(0);
    Host host(cfg, 0, 1);
    const bool ok = host.run();
    return ok ? 0 : 1;
}
