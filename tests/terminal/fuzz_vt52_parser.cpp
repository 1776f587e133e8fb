// libFuzzer target: arbitrary bytes through the receive path of VT-52 and Vidtex, with
// pictures opening, windows closing under them (and refusing to open), split into writes
// of varying size; the screen and picture invariants are checked after every write.
#include "terminal/receive_path.h"

#include <cstdlib>

using namespace telvora::terminal;

namespace {

struct Sink : ReplySink {
    std::size_t bytes = 0;
    void reply(std::span<const std::uint8_t> b) override { bytes += b.size(); }
};

// Refuses a window now and then, as a desktop short of resources would.
struct Windows : PictureListener {
    unsigned seed = 1;
    bool pictureOpened(int) override { return (seed = seed * 1103515245u + 12345u) % 7 != 0; }
    void pictureChanged(int) override {}
    void pictureRefused(int message) override {
        if (message != PictureStore::kMessageNoSlot && message != PictureStore::kMessageNoBitmap)
            std::abort();
    }
};

void check(const Terminal& t) {
    const Screen& s = t.screen();
    bool ok = s.cursorLine() >= s.screenTop() && s.cursorLine() <= s.screenTop() + 23 &&
              s.cursorLine() <= s.lastUsedLine() && s.lastUsedLine() < s.lines() &&
              s.cursorColumn() >= 0 && s.cursorColumn() < s.lineWidth(s.cursorLine());
    const Vt52Parser& p = t.vt52Parser();
    int slot = p.pictureSlot();
    ok = ok && (slot == Vt52Parser::kTextMode || slot == Vt52Parser::kDiscard ||
                (slot >= 1 && slot <= PictureStore::kSlots));
    if (const Picture* pic = t.pictures().picture(slot))
        ok = ok && p.decoder().x() >= 0 && p.decoder().x() < pic->width && p.decoder().y() >= 0 &&
             p.decoder().y() <= pic->height;
    for (int k = 1; k <= PictureStore::kSlots; ++k)
        if (const Picture* pic = t.pictures().picture(k))
            ok = ok && pic->pixels.size() == static_cast<std::size_t>(pic->width * pic->height);
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    TerminalSettings settings;
    settings.emulation = (data[0] & 1) ? Emulation::Vidtex : Emulation::Vt52;
    settings.columns = (data[0] & 2) ? 132 : 80;
    settings.scrollPages = (data[0] >> 2) & 3;
    settings.autoWrap = (data[0] & 0x10) == 0;
    settings.colors.character = data[1] & 15;
    settings.colors.screen = data[1] >> 4;
    Terminal terminal(settings);
    Sink sink;
    Windows windows;
    terminal.setReplySink(&sink);
    terminal.pictures().setListener(&windows);
    ReceivePath path(terminal);
    const int closeEvery = 1 + (data[1] & 7);
    data += 2;
    size -= 2;
    std::size_t step = 1;
    int writes = 0;
    while (size > 0) {
        std::size_t n = std::min(size, step);
        path.feed(std::span(data, n));
        check(terminal);
        if (++writes % closeEvery == 0) // the user closes a window
            terminal.pictures().close(1 + writes / closeEvery % PictureStore::kSlots);
        data += n;
        size -= n;
        step = step * 5 % 23 + 1;
    }
    return 0;
}
