// libFuzzer target: arbitrary bytes through the receive path of each emulation, split
// into writes of varying size, with the screen invariants checked after every write.
#include "terminal/receive_path.h"
#include "terminal/selection.h"
#include "terminal/zmodem_autostart.h"

#include <cstdlib>

using namespace telvora::terminal;

namespace {

// Adds up the bytes of every reply the terminal sends back, so that queries in the fuzz input
// always have a sink to answer into.
struct Sink : ReplySink {
    std::size_t bytes = 0;
    void reply(std::span<const std::uint8_t> b) override { bytes += b.size(); }
};

// The cursor must stay within the 24 rows that start at screenTop, on a used line and inside that
// line's width, and the scroll region must lie inside the screen; abort() makes libFuzzer record
// the input as a crash.
void check(const Screen& s) {
    bool ok = s.cursorLine() >= s.screenTop() && s.cursorLine() <= s.screenTop() + 23 &&
              s.cursorLine() <= s.lastUsedLine() && s.lastUsedLine() < s.lines() &&
              s.screenTop() + 23 < s.lines() && s.cursorColumn() >= 0 &&
              s.cursorColumn() < s.lineWidth(s.cursorLine()) && s.regionTop() >= s.screenTop() &&
              s.regionBottom() <= s.screenTop() + 23 && s.viewTop() >= 0;
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes pick the settings, so shorter inputs leave nothing to feed.
    if (size < 2) return 0;
    static const Emulation kEmulations[] = {Emulation::Ansi, Emulation::AnsiBbs, Emulation::None,
                                            Emulation::Vt102};
    TerminalSettings settings;
    // data[0] bits 0-1 pick one of the four emulations, bit 2 the width, bits 3-4 scrollPages, bit
    // 5 turns autoWrap off, bits 6 and 7 the line-end options; data[1] gives the whole tab width,
    // ansiBold (bit 0), utf8 (bit 1) and bold (high nibble).
    settings.emulation = kEmulations[data[0] & 3];
    settings.columns = (data[0] & 4) ? 132 : 80;
    settings.scrollPages = (data[0] >> 3) & 3;
    settings.autoWrap = (data[0] & 0x20) == 0;
    settings.tabWidth = data[1];
    settings.crOnLf = (data[0] & 0x40) != 0;
    settings.lfOnCr = (data[0] & 0x80) != 0;
    settings.answerback = "ab";
    settings.colors.ansiBold = (data[1] & 1) != 0;
    settings.colors.bold = data[1] >> 4;
    settings.utf8 = (data[1] & 2) != 0; // VT-102 and None decode UTF-8
    Terminal terminal(settings);
    Sink sink;
    terminal.setReplySink(&sink);
    ReceivePath path(terminal);
    ZmodemAutoStart z(nullptr);
    path.addAutoStart(&z);
    data += 2;
    size -= 2;
    std::size_t step = 1;
    while (size > 0) {
        std::size_t n = std::min(size, step);
        // The input advances by what the path consumed, not by n: after a ZModem claim the rest of
        // the piece is fed again on the next pass.
        auto r = path.feed(std::span(data, n));
        check(terminal.screen());
        data += r.consumed;
        size -= r.consumed;
        // Write sizes run through 1, 4, 13, 6, 2, 7, 5, 16, 15, 12, 3, 10, 14, 9, 11, 17 and back
        // to 1, so every size from 1 to 17 splits the input.
        step = step * 3 % 17 + 1;
    }
    const Screen& s = terminal.screen();
    // Copies the whole buffer, scrollback included, so the selection code also reads whatever
    // state the parser left.
    copyText(s, {0, static_cast<long>(s.lines()) * s.columns()});
    return 0;
}
