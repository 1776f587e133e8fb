// Runs every script under tests/terminal/scripts/, then feeds each script's byte stream
// split at every offset and checks the screen comes out the same as from one write.
#include "terminal_script.h"

#include "terminal/playback_dump.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace telvora::test {
namespace {

namespace fs = std::filesystem;
using terminal::Screen;
using terminal::Terminal;

// Sorted so the test order does not depend on directory iteration order; the file stems become the
// test names.
std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& e :
         fs::directory_iterator(fs::path(TELVORA_SOURCE_DIR) / "tests/terminal/scripts"))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readScript(const std::string& name) {
    std::ifstream in(fs::path(TELVORA_SOURCE_DIR) / "tests/terminal/scripts" / (name + ".txt"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Everything a split could lose: screen rows, attributes, cursor, positions, modes.
std::string snapshot(const Terminal& t) {
    // Rows are always rendered with the VT-102 flag set, whatever the emulation, because only
    // equality between the whole and split runs matters here.
    const Screen& s = t.screen();
    std::string out;
    for (int r = 0; r < Screen::kRows; ++r)
        out +=
            terminal::screenRowText(s, r, true) + "|" + terminal::screenRowAttributes(s, r) + "\n";
    out += std::to_string(s.cursorLine()) + "," + std::to_string(s.cursorColumn()) + " top " +
           std::to_string(s.screenTop()) + " used " + std::to_string(s.lastUsedLine()) + " attr " +
           std::to_string(s.attribute()) + " g " + std::to_string(t.modes().graphicsActive()) +
           std::to_string(t.modes().britishActive());
    return out;
}

class TerminalScript : public ::testing::TestWithParam<std::string> {};

TEST_P(TerminalScript, ChecksHold) {
    for (const ScriptFailure& f : runTerminalScript(readScript(GetParam())))
        ADD_FAILURE() << GetParam() << ".txt:" << f.line << ": " << f.message;
}

// Each stream's single write gives the reference snapshot; then every split point from 1 to size -
// 1 feeds a new terminal in two writes, and ASSERT_EQ stops at the first offset that differs.
TEST_P(TerminalScript, SameScreenWhenSplitAtEveryOffset) {
    for (const ScriptStream& st : scriptStreams(readScript(GetParam()))) {
        auto settings = settingsFrom(st.settings);
        Terminal whole(settings);
        whole.write(st.bytes);
        std::string want = snapshot(whole);
        for (std::size_t k = 1; k < st.bytes.size(); ++k) {
            Terminal split(settings);
            split.write(std::string_view(st.bytes).substr(0, k));
            split.write(std::string_view(st.bytes).substr(k));
            ASSERT_EQ(snapshot(split), want) << GetParam() << ": split at " << k;
        }
    }
}

// The script stem is used unchanged as the test name, so file names must be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Scripts, TerminalScript, ::testing::ValuesIn(scriptNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace telvora::test
