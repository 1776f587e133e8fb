// ASCII send and receive in the main window as telvora wires it, against shell peers on
// the session's `exec:` line, byte for byte: `cat` into a file behind a raw terminal for
// the send, printf behind a raw terminal for the receive. The File menu commands run with
// their dialogs answered as a user would.
#include "window_session.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;

// A raw terminal passes every byte unchanged; the file exists once it is raw.
std::string rawPeer(const std::string& then) {
    return "exec:sh -c \"stty raw -echo; " + then + "\"";
}

TEST(AsciiTransfer, SendAsciiFromTheMenuGoesOutWithTheSessionsLineEnds) {
    test::WindowSession s("tv-ascii-send", rawPeer("cat > got.txt"));
    s.current.record.asciiDiscardLf = 1; // CR LF lines leave as CR-only lines
    std::ofstream(s.dir / "cap" / "LETTER.TXT", std::ios::binary) << "one\r\ntwo\r\n\r\nthree";
    s.start();
    ASSERT_TRUE(s.program().port());
    const fs::path got = fs::current_path() / "got.txt";
    // The peer runs in the test's working directory: wait until its terminal is raw.
    ASSERT_TRUE(runUntil([&] { return fs::exists(got); }, 20000));
    auto answered = test::answerNextDialog([](dialogs::BuiltDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Send ASCII File");
        EXPECT_EQ(d.listItems(100), std::vector<std::string>{"LETTER.TXT"});
        d.setText(111, "LETTER.TXT");
    });
    s.window->command(shell::cmd::SendAscii);
    EXPECT_TRUE(*answered);
    auto& transfers = s.wiring->transfers();
    EXPECT_TRUE(runUntil([&] { return readAll(got) == "one\rtwo\r\rthree"; }, 20000))
        << readAll(got);
    EXPECT_TRUE(runUntil([&] { return !transfers.running(); }, 20000));
    EXPECT_EQ(transfers.controller().resultCode(), 0);
    EXPECT_EQ(s.program().activity().state, shell::state::Terminal);
    fs::remove(got);
}

TEST(AsciiTransfer, ReceiveAsciiFromTheMenuConvertsAndEndsAtEot) {
    // The peer waits for one byte, so the text comes only once the receive runs.
    test::WindowSession s("tv-ascii-recv",
                          rawPeer("printf R; head -c1 >/dev/null; printf 'AB\\r\\nC\\004'; "
                                  "exec cat >/dev/null"));
    s.start();
    ASSERT_TRUE(s.program().port());
    ASSERT_TRUE(runUntil([&] { return s.screen().find('R') != std::string::npos; }, 20000));
    auto answered = test::answerNextDialog(
        [](dialogs::BuiltDialog& d) {
            d.setText(105, "got");
            d.setChecked(107, true); // Force CR on LF
        },
        106);
    s.window->command(shell::cmd::ReceiveAscii);
    ASSERT_TRUE(*answered);
    auto& transfers = s.wiring->transfers();
    ASSERT_TRUE(transfers.running());
    EXPECT_EQ(s.program().activity().state, shell::state::AsciiReceive);
    EXPECT_TRUE(s.wiring->ascii().receiveOptions().forceCrOnLf) << "kept for the program";
    const std::uint8_t go = 'g';
    s.program().send({&go, 1});
    EXPECT_TRUE(runUntil([&] { return !transfers.running(); }, 20000));
    EXPECT_EQ(transfers.controller().resultCode(), 0);
    EXPECT_EQ(readAll(s.dir / "down" / "GOT.TXT"), "AB\r\n\nC");
}

TEST(AsciiTransfer, MacroEntryRefusesAFileThatCannotBeRead) {
    test::WindowSession s("tv-ascii-missing", rawPeer("exec cat >/dev/null"));
    s.start();
    ASSERT_TRUE(s.program().port());
    auto shown = test::closeNextMessageBox();
    EXPECT_FALSE(s.wiring->ascii().sendAscii(s.dir, "NONE.TXT"));
    EXPECT_NE(shown->find("Cannot open file - "), std::string::npos) << *shown;
    EXPECT_FALSE(s.wiring->transfers().running());
}

} // namespace
} // namespace telvora
