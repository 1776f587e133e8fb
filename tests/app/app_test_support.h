// What the main-window tests share: a file's bytes, and the event loop run until a
// condition holds (never a fixed sleep: the bound is generous and only a limit).
#pragma once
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

} // namespace telvora::test
