// CALL( never loads code into the program: with a real library in the macro directory, the
// library's constructor never runs, the arguments stay as they were, the macro goes on,
// and the user is told once per macro run.
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace telvora;
using test::MacroRunner;
using test::Via;
namespace fs = std::filesystem;

namespace {

class Call : public testing::TestWithParam<Via> {};

INSTANTIATE_TEST_SUITE_P(Ways, Call, testing::Values(Via::Memory, Via::File), test::viaName);

bool libraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("call_probe") != std::string::npos) return true;
    return false;
}

TEST_P(Call, NothingIsLoadedAndTheUserIsToldOncePerRun) {
    const fs::path dir = test::currentTestDir("call_");
    const fs::path marker = dir / "loaded";
    fs::copy_file(TELVORA_CALL_PROBE, dir / "call_probe.so");
    ::setenv("TELVORA_CALL_PROBE", marker.c_str(), 1);
    const std::string source =
        "a$ = \"text\" v = 5 CALL(\"call_probe.so|Probe\", a$, a$, v, v) "
        "CALL(\"CALL_PROBE.SO|PROBE\", a$, a$, v, v) CALL(\"no bar\", a$, a$, v, v) "
        "PRINT(a$) SHOW(v) END";
    for (int run = 1; run <= 2; ++run) {
        MacroRunner m(GetParam());
        m.interp().setMacroDirectory(dir.string());
        EXPECT_EQ(m.result(source), "text 5");
        EXPECT_EQ(m.messages(), std::vector<int>{4090});
        ASSERT_EQ(m.host().boxes.size(), 1u);
        EXPECT_NE(m.host().boxes[0].text.find("External functions not supported"),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(libraryMapped());
    ::unsetenv("TELVORA_CALL_PROBE");
}

} // namespace
