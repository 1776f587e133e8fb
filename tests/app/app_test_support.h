// What the main-window tests share: a file's bytes, and the event loop run until a
// condition holds (never a fixed sleep: the bound is generous and only a limit).
#pragma once
#include "shell/program.h"
#include "support/event_wait.h"
#include "terminal/playback_dump.h"
#include "terminal/terminal.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace telvora::test {

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The 25 rows of the terminal's screen as text, one line each.
inline std::string screenText(terminal::Terminal& t) {
    std::string all;
    for (int r = 0; r < 25; ++r)
        all += terminal::screenRowText(t.screen(), r, false) + "\n";
    return all;
}

// Appends what passes on the line in one direction to `into`; whoever listened before
// (the line monitor) still hears it.
inline void recordLine(shell::Program& program, shell::Program::LineEvent direction,
                       std::string& into) {
    auto before = program.onLineEvent;
    program.onLineEvent = [&into, direction, before](shell::Program::LineEvent e,
                                                     std::span<const std::uint8_t> b) {
        if (e == direction) into.append(b.begin(), b.end());
        if (before) before(e, b);
    };
}

} // namespace telvora::test
