// The debugger's view of a source: the line at a debug word's offset, bounded and cut as
// the window shows it, and the last four assignments.
#include "macro/debugger_source.h"
#include "macro_runner.h"

#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

TEST(DebuggerSource, LineAtAnOffset) {
    const auto dir = test::testDir("debugger-source");
    const std::string longLine(100, 'x');
    const std::string text = "a = 1\r\n \t  b = 2\r\n" + longLine + "\r\nEND";
    std::ofstream(dir / "S.TMS", std::ios::binary) << text;
    // the source of S.tmc whatever the case of its name
    EXPECT_EQ(macro::debuggerSourcePath(dir.string(), "s.tmc"), (dir / "S.TMS").string());
    macro::DebuggerSource s;
    ASSERT_TRUE(s.open((dir / "S.TMS").string()));
    struct Row {
        std::uint32_t offset;
        std::string shown;
    };
    const std::vector<Row> rows = {
        {0, "a = 1"},
        {7, "b = 2"},                            // blanks and tabs skipped
        {18, std::string(48, 'x')},              // cut at 48 characters
        {std::uint32_t(text.size() - 3), "END"}, // the last line, no line end
        {std::uint32_t(text.size()), macro::kSourceReadError},
        {0xFFFF, macro::kSourceReadError},
    };
    for (const Row& r : rows)
        EXPECT_EQ(s.lineAt(r.offset), r.shown) << r.offset;
    EXPECT_EQ(s.lineAt(0), "a = 1"); // readable again after a failed read
    s.close();
    EXPECT_EQ(s.lineAt(0), macro::kSourceReadError);
}

TEST(DebuggerAssignments, NewestFirstFourKept) {
    macro::DebuggerAssignments a;
    for (const char* t : {"A = 1", "B = 2", "C = 3", "D = 4", "E = 5"})
        a.add(t);
    EXPECT_EQ(a.lines(), (std::array<std::string, 4>{"E = 5", "D = 4", "C = 3", "B = 2"}));
}

} // namespace
} // namespace telvora
