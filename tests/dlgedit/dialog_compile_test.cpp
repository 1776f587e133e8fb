// The text tvdlged writes, placed inside a macro and compiled as `telvora --compile` does;
// each written line is also checked against the macro language's dialog syntax, with
// patterns written from that syntax (not from our reader).
#include "dialogs/dialog_text.h"
#include "macro/macro_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace telvora::dialogs {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One pattern per form of line; NAME is a variable: no blank, comma, quote or operator.
bool lineFollowsTheSyntax(const std::string& line) {
    static const std::string n4 = R"(\d+, \d+, \d+, \d+)";
    static const std::string text = R"("[^"\r\n]*")";
    static const std::string name = R"([^ \t,"<>!+\-/*%^=()&|$]+)";
    static const std::vector<std::regex> forms = {
        std::regex("   DIALOGBOX " + n4 + "(, \\d+(, " + text + ")?)?"),
        std::regex(R"(      HELPID \d+)"),
        std::regex("      (LTEXT|CTEXT|RTEXT|PUSHBUTTON|DEFPUSHBUTTON|CANCELBUTTON|"
                   "DEFCANCELBUTTON|UPDATEPB|GROUPBOX) " +
                   n4 + ", " + text),
        std::regex("      (CHECKBOX|RADIOBUTTON|BEGINGROUP_RADIOBUTTON|ENDGROUP_RADIOBUTTON) " +
                   n4 + ", " + text + ", " + name),
        std::regex("      (VTEXT|EDIT|SEDIT|STEXT) " + n4 + ", " + name + "\\$"),
        std::regex("      (LISTBOX|FLISTBOX|DIRLISTBOX) " + n4 + ", " + name + "\\$, " + name +
                   "\\$"),
        std::regex(R"(      COMBOBOX \d+, \d+, \d+, 42, )" + name + "\\$, " + name + "\\$"),
        std::regex("      DIRPATH " + n4),
        std::regex("   DEND"),
    };
    for (const auto& f : forms)
        if (std::regex_match(line, f)) return true;
    return false;
}

TEST(DialogCompile, PatternsRefuseLinesOffTheSyntax) {
    EXPECT_TRUE(lineFollowsTheSyntax("      EDIT 1, 2, 3, 4, NAME$"));
    EXPECT_FALSE(lineFollowsTheSyntax("      EDIT 1, 2, 3, 4, NAME"));
    EXPECT_FALSE(lineFollowsTheSyntax("      COMBOBOX 1, 2, 3, 40, L$, T$"));
    EXPECT_FALSE(lineFollowsTheSyntax("      CHECKBOX 1, 2, 3, 4, \"a\", N$"));
    EXPECT_FALSE(lineFollowsTheSyntax("   DIALOGBOX 1, 2, 3, 4, 4, Setup"));
}

TEST(DialogCompile, WrittenTextCompilesInsideAMacro) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "dialog_compile";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto read = readDialogText(
        fileText(fs::path(TELVORA_SOURCE_DIR) / "tests" / "dlgedit" / "every_item.dlg"));
    ASSERT_TRUE(read.ok());
    DialogDesign design = read.design;
    design.frame.helpId = 12;
    const std::string text = writeDialogText(design);

    const fs::path source = dir / "dialog.tms";
    std::ofstream(source, std::ios::binary) << "count = 0\r\n" << text << "END\r\n";
    std::ostringstream out, err;
    EXPECT_EQ(macro::runMacroCli({"--compile", source.string()}, out, err), 0) << err.str();
    EXPECT_TRUE(fs::exists(dir / "dialog.tmc"));

    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << line;
        line.pop_back();
        EXPECT_TRUE(lineFollowsTheSyntax(line)) << line;
        ++count;
    }
    EXPECT_EQ(count, int(design.items.size()) + 3); // frame, HELPID, items, DEND
}

// One of the program's own dialogs pasted into a macro compiles; its attributes (ids,
// flags, lengths) are read and left aside: the compiled file is the one of the same text
// without them.
TEST(DialogCompile, AttributesAreLeftAsideByTheCompiler) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "dialog_attributes";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string text =
        fileText(fs::path(TELVORA_SOURCE_DIR) / "resources" / "dialogs" / "SYSTEM.dlg");
    const auto read = readDialogText(text);
    ASSERT_TRUE(read.ok());
    DialogDesign plain = read.design;
    std::size_t attributed = 0;
    for (auto& it : plain.items) {
        attributed += it.attributes.empty() ? 0 : 1;
        it.attributes = {};
    }
    ASSERT_GT(attributed, 10u);
    const std::string without = writeDialogText(plain);
    ASSERT_NE(without, text);

    std::string compiled[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path source = dir / (i ? "plain.tms" : "attributed.tms");
        std::ofstream(source, std::ios::binary) << (i ? without : text) << "END\r\n";
        std::ostringstream out, err;
        ASSERT_EQ(macro::runMacroCli({"--compile", source.string()}, out, err), 0) << err.str();
        compiled[i] = fileText(fs::path(source).replace_extension(".tmc"));
    }
    ASSERT_FALSE(compiled[0].empty());
    EXPECT_EQ(compiled[0], compiled[1]);
}

} // namespace
} // namespace telvora::dialogs
