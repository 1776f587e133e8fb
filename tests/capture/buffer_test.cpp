// The screen buffer as the Buffer commands copy it, the BTOF dialog's append, replace and
// naming, the CAPTURE dialog's choice of file, and checked writes (a full device).
#include "../support/fake_host.h"
#include "../transfer/temp_dir.h"
#include "capture/buffer_to_file.h"
#include "capture/capture_dialog.h"
#include "capture/screen_buffer_text.h"
#include "dialogs/dialog_template.h"
#include "terminal/terminal.h"

#include <fstream>
#include <gtest/gtest.h>

namespace telvora::test {
namespace {

using namespace telvora::capture;
namespace base = telvora::base;
namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF pairs and every other byte compare exactly against
// the expected text.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds editable items from a built-in dialog template. A missing template is recorded as a
// failure and an empty template is used instead, so the test goes on and fails at its checks
// rather than dereferencing nothing.
dialogs::MemoryDialogItems itemsOf(const char* name) {
    auto t = dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return dialogs::MemoryDialogItems(t ? *t : dialogs::DialogTemplate{});
}

// Each full line comes out padded to 80 columns and ended by CR LF, and the cursor's line stops at
// the cursor column. "one" plus 77 spaces makes 80 characters, and "0123456789" leaves the cursor
// in column 10, so ten characters close the text. After "abc\r\n" the cursor sits in column 0, so
// no partial line follows.
TEST(ScreenBufferText, LinesUpToTheCursorColumn) {
    const std::string pad(80 - 3, ' ');
    const struct {
        const char* received;
        std::string text;
    } cases[] = {
        {"", ""},
        // Cursor in column 10 of line 3: two full lines with CR LF, then ten characters.
        {"one\r\ntwo\r\n0123456789", "one" + pad + "\r\ntwo" + pad + "\r\n0123456789"},
        {"abc\r\n", "abc" + pad + "\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh terminal for each case, so no screen content carries over.
        terminal::Terminal t;
        t.write(std::string_view(c.received));
        EXPECT_EQ(screenBufferText(t.screen()), c.text) << c.received;
    }
}

// before and after describe the file on disk, answer is the host's reply when it is asked, and
// ends says whether OK closed the dialog. "screen" has no extension and becomes SCREEN.TXT. The No
// case leaves "old" on disk and keeps the dialog open.
TEST(BufferToFile, AppendReplaceAndNames) {
    TempDir dir;
    const struct {
        const char* name;
        const char* before; // nullptr: no file
        bool append;
        base::Button answer;
        const char* typed;
        const char* file;
        const char* after;
        bool ends;
    } cases[] = {
        {"new file gets .TXT", nullptr, true, base::Button::Yes, "screen", "SCREEN.TXT", "XY",
         true},
        {"append grows", "old", true, base::Button::Yes, "A.LOG", "A.LOG", "oldXY", true},
        {"replace after Yes", "old", false, base::Button::Yes, "B.LOG", "B.LOG", "XY", true},
        {"No keeps the dialog", "old", false, base::Button::No, "C.LOG", "C.LOG", "old", false},
    };
    for (const auto& c : cases) {
        // Each case names its own file, so one directory serves all of them and no earlier case
        // changes a later one.
        if (c.before) std::ofstream(dir.path() / c.file) << c.before;
        FakeHost host;
        host.answers.push_back(c.answer);
        BufferToFileProc proc(dir.path(), "XY", host);
        auto items = itemsOf("BTOF");
        proc.init(items);
        // Item 106 is the append box and 111 the name field. The append box starts checked, so the
        // replacing cases have to clear it.
        EXPECT_TRUE(items.checked(106)) << "Append starts checked";
        items.setChecked(106, c.append);
        items.setText(111, c.typed);
        // Only the OK click writes, so the file checks come after it.
        proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
        EXPECT_EQ(items.ended(), c.ends) << c.name;
        EXPECT_EQ(readAll(dir.path() / c.file), c.after) << c.name;
    }
}

// Writes to /dev/full fail for lack of space. writeTextFile returns false and shows exactly one
// box, message 1502, whose text ends with the last part of the path, "full".
TEST(BufferToFile, AFullDeviceShows1502) {
    FakeHost host;
    EXPECT_FALSE(writeTextFile(host, "/dev/full", "text", false));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, 1502);
    EXPECT_EQ(host.boxes[0].text, "Not enough disk space to save full");
}

// The host is shared by both blocks, so finding one box in the second block also proves the first
// showed none. A bare typed name lands in the capture directory upper-cased. A path into a missing
// directory leaves the dialog open with message 1504.
TEST(CaptureDialog, NameInTheCaptureDirectoryOrATypedPath) {
    TempDir dir;
    FakeHost host;
    {
        CaptureFileProc proc(dir.path(), "BBS.C12", host);
        auto items = itemsOf("CAPTURE");
        proc.init(items);
        EXPECT_EQ(items.text(100), "BBS.C12");
        items.setText(100, "session.cap");
        proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
        EXPECT_TRUE(items.ended());
        EXPECT_EQ(proc.path(), dir.path() / "SESSION.CAP");
        EXPECT_EQ(proc.name(), "SESSION.CAP");
        EXPECT_TRUE(fs::exists(dir.path() / "SESSION.CAP")) << "created once as a test";
    }
    {
        CaptureFileProc proc(dir.path(), "", host);
        auto items = itemsOf("CAPTURE");
        proc.init(items);
        items.setText(100, "/nonexistent-dir/X.CAP");
        proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
        EXPECT_FALSE(items.ended()) << "the dialog stays";
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].textId, 1504);
    }
}

} // namespace
} // namespace telvora::test
