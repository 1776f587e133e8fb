// terminal_bench: pushes a 50 MB mixed ANSI stream (text, colours, cursor moves, erases,
// box drawing, line ends) through our emulation and screen ring with no window, and the
// same stream through libvterm's state and screen layers, and prints MB/s and the ratio;
// also the same stream in a UTF-8 VT-102 session (for information: its screen keeps a
// code-point plane besides the bytes).
// Usage: terminal_bench [MEGABYTES]
#include "terminal/receive_path.h"
#include "terminal/terminal.h"

#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace telvora::terminal;
using Clock = std::chrono::steady_clock;

// A BBS-like screenful at a time: coloured text runs, box drawing, cursor addressing,
// erases and scrolling. Deterministic, so both sides get identical bytes.
std::string makeStream(std::size_t size) {
    std::mt19937 rng(12345);
    std::string s;
    s.reserve(size + 256);
    const char* words[] = {"Telvora ", "terminal ", "modem ",   "download ", "the ",  "quick ",
                           "brown ",   "fox ",      "jumps ",   "over ",     "lazy ", "dogs ",
                           "file ",    "area ",     "message ", "base "};
    while (s.size() < size) {
        switch (rng() % 8) {
        case 0:
            s += "\033[" + std::to_string(1 + rng() % 24) + ";" + std::to_string(1 + rng() % 70) +
                 "H";
            break;
        case 1:
            s += "\033[" + std::to_string(rng() % 2) + ";" + std::to_string(30 + rng() % 8) + ";" +
                 std::to_string(40 + rng() % 8) + "m";
            break;
        case 2: s += "\r\n"; break;
        case 3:
            s += "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\r\n\xba  menu  "
                 "\xba\r\n\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc";
            break;
        case 4: s += rng() % 4 == 0 ? "\033[K" : "\033[0m"; break;
        default:
            for (int i = 0, n = 2 + static_cast<int>(rng() % 8); i < n; ++i)
                s += words[rng() % 16];
            break;
        }
    }
    return s;
}

template <typename Feed> double megabytesPerSecond(const std::string& stream, Feed feed) {
    constexpr std::size_t kChunk = 4096;
    auto start = Clock::now();
    for (std::size_t i = 0; i < stream.size(); i += kChunk)
        feed(stream.data() + i, std::min(kChunk, stream.size() - i));
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(stream.size()) / 1e6 / secs;
}

double ours(const std::string& stream, Emulation e, bool utf8 = false) {
    TerminalSettings settings;
    settings.emulation = e;
    settings.utf8 = utf8;
    settings.scrollPages = 3;
    Terminal terminal(settings);
    ReceivePath path(terminal);
    return megabytesPerSecond(stream, [&](const char* p, std::size_t n) {
        path.feed(std::span(reinterpret_cast<const std::uint8_t*>(p), n));
    });
}

int pushLine(int, const VTermScreenCell*, void*) {
    return 1;
} // scroll-back kept

double libvterm(const std::string& stream) {
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.sb_pushline = pushLine;
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_reset(screen, 1);
    double r = megabytesPerSecond(stream, [&](const char* p, std::size_t n) {
        vterm_input_write(vt, p, n);
        vterm_screen_flush_damage(screen);
    });
    vterm_free(vt);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string stream = makeStream(mb * 1000 * 1000);
    std::printf("stream: %.1f MB of mixed ANSI\n", static_cast<double>(stream.size()) / 1e6);
    double ansi = ours(stream, Emulation::Ansi);
    double vt102 = ours(stream, Emulation::Vt102);
    // A UTF-8 session: the stream's PC box-drawing bytes are malformed UTF-8 there, so this
    // also times the decoder's U+FFFD path.
    double utf8 = ours(stream, Emulation::Vt102, true);
    double ref = libvterm(stream);
    std::printf("telvora Ansi:    %8.1f MB/s\n", ansi);
    std::printf("telvora VT-102:  %8.1f MB/s\n", vt102);
    std::printf("telvora VT-102 UTF-8: %8.1f MB/s\n", utf8);
    std::printf("libvterm:        %8.1f MB/s\n", ref);
    std::printf("ratio (Ansi / libvterm):   %.2f\n", ansi / ref);
    std::printf("ratio (VT-102 / libvterm): %.2f\n", vt102 / ref);
    return 0;
}
