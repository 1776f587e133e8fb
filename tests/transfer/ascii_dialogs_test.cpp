// The REPLAY dialog's listing and choices, the ASCIIRCV options kept for the program, and
// the session's send pacing with its prompt in control notation.
#include "session/session_record.h"
#include "support/fake_host.h"
#include "temp_dir.h"
#include "transfer/ascii_dialogs.h"

#include <fstream>
#include <gtest/gtest.h>

namespace telvora::test {
namespace {

using namespace telvora::transfer;
using dialogs::Notify;

// An unknown template name fails the test but still returns empty items, so the caller carries on
// without crashing.
dialogs::MemoryDialogItems itemsOf(const char* name) {
    auto t = dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return dialogs::MemoryDialogItems(t ? *t : dialogs::DialogTemplate{});
}

// In send mode list 100 shows the two .TXT files in either case but not C.LOG, and list 112 shows
// ".." and the subdirectory; a wildcard typed into 111 and confirmed with OK refilters the list
// without ending the dialog.
TEST(ReplayDialog, ListsByModeTypedWildcardsAndUnreadableFiles) {
    TempDir dir;
    for (const char* f : {"A.TXT", "b.txt", "C.LOG"})
        std::ofstream(dir.path() / f) << "x";
    std::filesystem::create_directories(dir.path() / "sub");
    FakeHost host;
    {
        ReplayFileProc send(ReplayFileProc::Mode::SendAscii, dir.path(), host);
        auto items = itemsOf("REPLAY");
        send.init(items);
        EXPECT_EQ(items.listItems(100), (std::vector<std::string>{"A.TXT", "b.txt"}));
        EXPECT_EQ(items.listItems(112), (std::vector<std::string>{"..", "sub"}));
        items.setText(111, "*.LOG"); // a wildcard changes the listing, the dialog stays
        send.command(items, dialogs::IdOk, Notify::Clicked);
        EXPECT_FALSE(items.ended());
        EXPECT_EQ(items.listItems(100), std::vector<std::string>{"C.LOG"});
        items.setSelection(100, 0);
        send.command(items, 100, Notify::DoubleClicked);
        ASSERT_TRUE(items.ended());
        EXPECT_EQ(items.result(), dialogs::IdOk);
        EXPECT_EQ(send.path(), dir.path() / "C.LOG");
    }
    {
        ReplayFileProc play(ReplayFileProc::Mode::Playback, dir.path(), host);
        auto items = itemsOf("REPLAY");
        play.init(items);
        // Playback lists all three files; a name that does not exist ends the dialog as a cancel
        // and shows one message box with text 1500.
        EXPECT_EQ(items.listItems(100).size(), 3u);
        items.setText(111, "MISSING.CAP");
        play.command(items, dialogs::IdOk, Notify::Clicked);
        EXPECT_TRUE(items.ended());
        EXPECT_EQ(items.result(), dialogs::IdCancel);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].textId, 1500);
    }
}

// Box 110 sets forceWrap, field 111 (which starts at "0") the wrap column, and 108 discardCr; the
// name "log" becomes "LOG.TXT", and the file is created once to check it can be written.
TEST(AsciiReceiveDialog, OptionsAreKeptAndTheNameGetsItsExtension) {
    TempDir dir;
    FakeHost host;
    AsciiReceiveOptions options;
    AsciiReceiveProc proc(options, dir.path(), host);
    auto items = itemsOf("ASCIIRCV");
    proc.init(items);
    EXPECT_EQ(items.text(111), "0");
    items.setChecked(110, true);
    items.setText(111, "80");
    items.setChecked(108, true);
    items.setText(105, "log");
    proc.command(items, 106, Notify::Clicked);
    ASSERT_TRUE(items.ended());
    EXPECT_TRUE(options.forceWrap);
    EXPECT_EQ(options.wrapColumn, 80);
    EXPECT_TRUE(options.discardCr);
    EXPECT_FALSE(options.forceCrOnLf);
    EXPECT_EQ(proc.name(), "LOG.TXT");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LOG.TXT")) << "created once as a test";
}

// The stored codes map to the waits (line wait 1 is Received, char wait 2 is Tenths), "^M" in the
// prompt becomes a CR, and 5 tenths give 9 ticks.
TEST(AsciiSendOptions, TheSessionsPacingWithItsPromptExpanded) {
    session::SessionRecord r;
    r.asciiDiscardLf = 1;
    r.asciiLineWait = 1;
    session::SetText(r.asciiLineWaitChars, "^M> ");
    r.asciiCharWait = 2;
    r.asciiCharWaitTenths = 5;
    const auto o = asciiSendOptionsOf(r);
    EXPECT_TRUE(o.discardLf);
    EXPECT_FALSE(o.discardCr);
    EXPECT_EQ(o.lineWait, AsciiSendOptions::Wait::Received);
    EXPECT_EQ(o.prompt, "\r> ");
    EXPECT_EQ(o.charWait, AsciiSendOptions::Wait::Tenths);
    EXPECT_EQ(tenthsToTicks(o.charWaitTenths), 9);
}

} // namespace
} // namespace telvora::test
