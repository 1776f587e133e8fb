// The recorder without a window: file names, literals that survive the compiler whatever
// the remote side showed, and the blocks written for a typed session on a scripted screen.
#include "base/message_ids.h"
#include "macro/prompt.h"
#include "macro/recorder.h"
#include "macro_runner.h"

#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using macro::Recorder;

// A screen the test writes into: lines of text and a cursor.
struct ScriptScreen : macro::RecorderScreen {
    std::vector<std::string> lines{""};
    // Only CR resets the column, not LF, so output needs "\r\n" to start the next line at column
    // 0, as a terminal would.
    int column = 0;

    // The cursor is always on the last line shown.
    int cursorLine() const override { return int(lines.size()) - 1; }
    int cursorColumn() const override { return column; }
    std::string lineText(int line) const override {
        // Lines outside the list read as empty text rather than failing.
        return line >= 0 && line < int(lines.size()) ? lines[std::size_t(line)] : "";
    }
    // The remote side's output: printable text and CR LF, as a terminal shows it.
    void show(std::string_view text) {
        for (char c : text) {
            if (c == '\n') {
                lines.emplace_back();
            } else if (c == '\r') {
                column = 0;
            } else {
                std::string& l = lines.back();
                // Pads with spaces when the column is past the end. For example, "ab\ncd" leaves
                // the column at 2, so the new line becomes "  cd".
                if (l.size() <= std::size_t(column)) l.resize(std::size_t(column) + 1, ' ');
                l[std::size_t(column++)] = c;
            }
        }
    }
};

void touch(const fs::path& p) {
    // One byte is enough: the name tests only check whether a file exists.
    std::ofstream(p) << "x";
}

std::string fileText(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // Binary mode keeps the CR LF pairs, so the text can be compared byte for byte with the
    // expected blocks.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RecorderFileName, NameRulesAndTheTenthCollision) {
    const fs::path dir = test::testDir("recorder-names");
    struct Row {
        std::string session;
        std::vector<std::string> existing;
        std::string expected;
        bool ok;
    };
    // Each row gives the session name, the files already there, the expected name and whether a
    // free name was found. With BBS.TMS taken the next is BBS1.TMS. With BBS.TMS through BBS9.TMS
    // all taken, the result is BBS9.TMS with ok false.
    const std::vector<Row> rows = {
        {"BBS.TSF", {}, "BBS.TMS", true},
        {"BBS.TSF", {"BBS.TMS"}, "BBS1.TMS", true},
        {"BBS.TSF", {"BBS.TMS", "BBS1.TMS", "BBS2.TMS"}, "BBS3.TMS", true},
        {"BBS.TSF",
         {"BBS.TMS", "BBS1.TMS", "BBS2.TMS", "BBS3.TMS", "BBS4.TMS", "BBS5.TMS", "BBS6.TMS",
          "BBS7.TMS", "BBS8.TMS", "BBS9.TMS"},
         "BBS9.TMS",
         false},
        {"", {}, "RECORD.TMS", true},
        {"my.club.tsf", {}, "my.club.TMS", true}, // cut at the last dot only
        {"LONGNAMES.TSF", {"LONGNAMES.TMS"}, "LONGNAM1.TMS", true},
        {"../../etc/evil.tsf", {}, "evil.TMS", true}, // never outside the macro directory
    };
    for (const Row& r : rows) {
        // The directory is emptied for each row, so files left by an earlier row never count as
        // collisions.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : r.existing)
            touch(dir / e);
        const macro::RecorderFileName n = macro::recorderFileName(dir.string(), r.session);
        // The expected path is always built inside dir, which is what the "../../etc" row relies
        // on.
        EXPECT_EQ(n.path, (dir / r.expected).string()) << r.session;
        EXPECT_EQ(n.ok, r.ok) << r.session;
    }
}

// What a literal body becomes once the compiler has read it: a string PRINT( shows.
std::string throughCompiler(const std::string& body) {
    test::MacroRunner m;
    // The literal goes between quotes in a small program, so whatever sendLiteral or promptLiteral
    // returns must close no string early and must print back as the text it stands for.
    return m.result("s$ = \"" + body + "\" PRINT(s$) END");
}

TEST(RecorderLiterals, HostileTextCompilesToTheSameBytes) {
    // The raw texts include quotes, carets, tildes, text that tries to end the string and add
    // statements, and control bytes. The explicit length of 9 keeps every byte of the escaped
    // string.
    const std::vector<std::string> raw = {
        "C>",
        "say \"hi\" ^ ~ ok",
        "\") HALT SEND(\"rm",
        std::string("\x01\x1b[0m\x7f|\r\n", 9),
        "~#~A^^^M",
    };
    for (const std::string& r : raw) {
        const std::string send = throughCompiler(macro::sendLiteral(r));
        // A send literal must come back to the raw bytes once the compiled string's control
        // notation is expanded.
        EXPECT_EQ(macro::expandControlNotation(send), r);
        const std::string pattern =
            macro::expandControlNotation(throughCompiler(macro::promptLiteral(r)));
        // The raw text must match as a prompt even when other text comes before it on the screen.
        EXPECT_TRUE(macro::matchPromptString(pattern, "noise" + r, 2)) << r;
        std::string other = r;
        // Flipping bit 0x10 of the last byte changes it, for example '>' (0x3E) to '.' (0x2E), so
        // the pattern must no longer match.
        other.back() = char(other.back() ^ 0x10);
        EXPECT_FALSE(macro::matchPromptString(pattern, "noise" + other, 2)) << r;
    }
}

TEST(Recorder, TypedSessionWritesBlocksThatCompile) {
    const fs::path dir = test::testDir("recorder-session");
    const std::string path = (dir / "BBS.TMS").string();
    ScriptScreen screen;
    Recorder rec;
    // start returns 0 on success.
    ASSERT_EQ(rec.start(path, true, "BBS.TSF", screen), 0);
    // With the second argument false, an existing file is refused.
    EXPECT_EQ(rec.start(path, false, "", screen), base::msg::CannotCreateFile); // exists
    // The text read back later comes from BBS1.TMS.
    ASSERT_EQ(rec.start((dir / "BBS1.TMS").string(), true, "BBS.TSF", screen), 0);
    // "C>" sits on the cursor line before any key is typed and becomes the prompt of the first
    // block.
    screen.show("Welcome\r\nC>");
    // Each key goes to the recorder before its echo is shown, in the order a remote echo would
    // arrive.
    auto type = [&](std::string_view keys, std::string_view echo) {
        for (char c : keys)
            ASSERT_EQ(rec.typed(std::uint8_t(c), screen), 0);
        screen.show(echo);
    };
    type("dir\r", "dir\r\n");
    screen.show("A.TXT\r\nB.TXT\r\n\r\nC>");
    type("exit\r", "exit\r\n");
    screen.show("bye");
    EXPECT_EQ(rec.finish(true, screen), Recorder::Finish::Written);

    const std::string text = fileText((dir / "BBS1.TMS").string());
    // For each command the recorder writes a PROMPT block that waits for "C>" and then a SEND. The
    // CR key is written as ^M, and a blank line separates the blocks.
    const std::string expected = macro::recorderHeader() + macro::connectionPreamble("BBS.TSF") +
                                 "PROMPT\r\n  PSTR(2,1,\"C>\")\r\nPEND\r\nDO i=PROMPT? UNTIL(i)\r\n"
                                 "SEND(\"dir^M\")\r\n\r\n"
                                 "PROMPT\r\n  PSTR(2,1,\"C>\")\r\nPEND\r\nDO i=PROMPT? UNTIL(i)\r\n"
                                 "SEND(\"exit^M\")\r\n\r\nHALT\r\nEND\r\n";
    EXPECT_EQ(text, expected);
    // The header's length is pinned at 56 bytes.
    EXPECT_EQ(macro::recorderHeader().size(), 56u);
    const macro::CompileResult c = macro::compileMacro(text);
    // On failure this prints the line the compiler stopped at and its text.
    EXPECT_TRUE(c.ok()) << c.error.line << ": " << c.error.lineText;
}

TEST(Recorder, PromptsAtColumnZeroFirstBlockAndOverflow) {
    const fs::path dir = test::testDir("recorder-blocks");
    ScriptScreen screen;
    Recorder rec;
    const std::string path = (dir / "R.TMS").string();
    // The session name is empty and an existing file is not overwritten.
    ASSERT_EQ(rec.start(path, false, "", screen), 0);
    // typed on the line the recording began on: the first block has no prompt
    for (char c : std::string("ab"))
        rec.typed(std::uint8_t(c), screen);
    // The cursor ends on a blank line two lines below "Password:", so the prompt is taken with
    // both CR LF pairs, as the expected ^M^J^M^J shows.
    screen.show("\r\nPassword:\r\n\r\n"); // the prompt two lines above a blank cursor line
    rec.typed('x', screen);
    screen.show("\r\n");
    // a very long line: early blocks, each compiling, nothing lost
    const std::string longText(500, 'q');
    // 500 keys with no CR are written as several SENDs, which are joined again below.
    for (char c : longText)
        rec.typed(std::uint8_t(c), screen);
    EXPECT_EQ(rec.finish(false, screen), Recorder::Finish::Written);
    const std::string text = fileText(path);
    // The first block follows the header directly, with no PROMPT before its SEND.
    EXPECT_NE(text.find(macro::recorderHeader() + "SEND(\"ab\")\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PSTR(2,1,\"Password:^M^J^M^J\")\r\nPEND\r\nDO i=PROMPT? UNTIL(i)\r\n"
                        "SEND(\"x\")"),
              std::string::npos)
        << text;
    std::string sent;
    // Skips the 6 characters of SEND(" and reads up to the next quote. This works because q never
    // needs escaping.
    for (std::size_t at = text.find("SEND(\"q"); at != std::string::npos;
         at = text.find("SEND(\"q", at + 1))
        sent += text.substr(at + 6, text.find('"', at + 6) - at - 6);
    EXPECT_EQ(sent, longText);
    EXPECT_TRUE(macro::compileMacro(text).ok());
}

TEST(Recorder, NothingTypedDeletesTheFile) {
    const fs::path dir = test::testDir("recorder-empty");
    ScriptScreen screen;
    Recorder rec;
    const std::string path = (dir / "E.TMS").string();
    ASSERT_EQ(rec.start(path, false, "", screen), 0);
    screen.show("hello\r\n");
    // Only remote output was seen, so the recorder reports Empty and removes the file it created.
    EXPECT_EQ(rec.finish(true, screen), Recorder::Finish::Empty);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace telvora
