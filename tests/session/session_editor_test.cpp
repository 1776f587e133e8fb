// The session editor driven through its control ids without a window.
#include "dialogs/dialog_template.h"
#include "fake_host.h"
#include "run_program.h"
#include "session/current_session.h"
#include "session/session_codec.h"
#include "session/session_editor.h"
#include "session/session_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace telvora::session;
namespace ids = telvora::session::editor_ids;
using telvora::base::Button;
using telvora::dialogs::MemoryDialogItems;
using telvora::dialogs::Notify;
using telvora::test::FakeHost;
using telvora::test::ReadBytes;
using telvora::test::TempDir;

namespace {

// Each test gets a window-less MemoryDialogItems holding the DISPLAY template, a temporary
// directory and a FakeHost that records message boxes and replays queued answers. The helpers
// below send the editor the same notifications a real control would send.
class Editor : public ::testing::Test {
protected:
    // The DISPLAY template is used so that every control id the editor reads or writes exists in
    // memory.
    MemoryDialogItems d{*telvora::dialogs::builtInDialog("DISPLAY")};
    TempDir dir;
    FakeHost host;
    // This is the file name the save-as callback hands back. Tests change it to make Save As write
    // to a second file.
    std::string saveAsName = "new.tsf";
    std::unique_ptr<SessionEditor> editor;

    // Both directories point at the temporary directory, so every save stays inside it. Each font
    // has two cell sizes: in "Terminal", size index 1 is {12, 16}, which matches the height of 16
    // checked after a size change.
    EditorServices services() {
        EditorServices s;
        s.host = &host;
        s.sessionDirectory = dir.path();
        s.macroDirectory = dir.path();
        s.colorCount = 16;
        s.fonts = {{"Fixed", 0, {{8, 13}, {10, 20}}}, {"Terminal", 255, {{8, 12}, {12, 16}}}};
        // The callback skips any dialog and returns the path for saveAsName, so Save As writes to
        // a known file.
        s.saveAs = [this](SessionRecord&, const std::string&) -> std::optional<std::string> {
            return dir.file(saveAsName);
        };
        return s;
    }
    // This replaces any earlier editor, so one test can open several records in turn. init fills d
    // from the record before any command is sent.
    void open(const SessionRecord& r, const std::string& path = "",
              std::vector<PhoneEntry> entries = {}) {
        editor = std::make_unique<SessionEditor>(r, path, std::move(entries), services());
        editor->init(d);
    }
    // This opens a file the way the application does: read the raw image, decode it, then read as
    // many phone entries as the decoded count names.
    void openFile(const std::string& path) {
        RecordBytes image{};
        ASSERT_TRUE(ReadSessionImage(path, image, nullptr).ok());
        const auto r = DecodeSessionRecord(image);
        open(r, path, ReadPhoneEntries(path, r.phoneEntryCount));
    }
    // Each helper first sets the in-memory control and then sends the notification, because the
    // editor reads the control's current value when notified. Calling setText or setChecked
    // directly only changes the control, and the editor sees the change the next time it reads the
    // dialog, for example on Save.
    void click(int id) { editor->command(d, id, Notify::Clicked); }
    void choose(int list, int index) {
        d.setSelection(list, index);
        editor->command(d, list, Notify::SelectionChanged);
    }
    void type(int id, const std::string& text) {
        d.setText(id, text);
        editor->command(d, id, Notify::TextChanged);
    }
    // The file is decoded back into a record, so tests can compare single fields instead of raw
    // bytes.
    SessionRecord saved(const std::string& path) {
        RecordBytes image{};
        EXPECT_TRUE(ReadSessionImage(path, image, nullptr).ok());
        return DecodeSessionRecord(image);
    }
};

} // namespace

// A font face that is not in the list is kept as it is, and the CTS-only flow on port 2 is
// normalised on open. Exit still asks nothing, so neither of these counts as an unsaved change.
TEST_F(Editor, OpenThenExitAsksNothingEvenForAMissingFont) {
    SessionRecord r;
    SetText(r.fontFace, "NoSuchFace");
    r.portSettings[2].flags1 = kOutxCtsFlow; // CTS without RTS input flow: normalised
    ASSERT_TRUE(WriteSessionFile(dir.file("a.tsf"), r, {}, nullptr).ok());
    openFile(dir.file("a.tsf"));
    EXPECT_EQ(d.text(ids::Caption), "Terminal Session Parameters for [" + dir.file("a.tsf") + "]");
    EXPECT_EQ(TextOf(editor->editCopy().fontFace), "NoSuchFace");
    click(ids::Exit);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(d.ended());
}

// Choosing size index 1 sets fontHeight to 16. Exit then asks "Save Changes", and Cancel leaves
// the dialog open with the edit intact.
TEST_F(Editor, AChangedFontSizeAsksOnExitAndCancelKeepsTheEditor) {
    SessionRecord r;
    open(r, dir.file("a.tsf"));
    choose(ids::SizeList, 1);
    host.answers = {Button::Cancel};
    click(ids::Exit);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, kTextSaveChanges);
    EXPECT_EQ(host.boxes[0].text, "Save Changes in " + dir.file("a.tsf"));
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(editor->editCopy().fontHeight, 16);
}

TEST_F(Editor, TypingIntoAModemCommandSwitchesToCustomAndIsSaved) {
    open(SessionRecord{});
    choose(ids::ModemList, 1); // Cardinal 2400EX
    choose(ids::ModemList, 7); // Hayes 2400
    // Choosing preset 7 fills the command and result-code edits with that modem's values. Here
    // command slot 8 holds the dial prefix.
    EXPECT_EQ(d.text(ids::ModemCommand0 + 8), "ATDT");
    EXPECT_EQ(d.text(ids::ResultCode0 + 7), "10");
    EXPECT_EQ(d.selection(ids::ModemList), 7);
    // Editing any command drops the modem list to entry 0 (custom). The saved modemType becomes 0,
    // and the other commands keep the values the preset filled in.
    type(ids::ModemCommand0 + 8, "ATDP");
    EXPECT_EQ(d.selection(ids::ModemList), 0);
    click(ids::SaveExit);
    EXPECT_TRUE(d.ended());
    const auto r = saved(dir.file("new.tsf"));
    EXPECT_EQ(r.modemType, 0);
    EXPECT_EQ(TextOf(r.modemDialPrefix), "ATDP");
    EXPECT_EQ(TextOf(r.modemInit), "^MATE0V0X4Q0^M");
}

TEST_F(Editor, PasswordsAreMaskedAndOnlyTheShownTypesEditIsRead) {
    const auto tmpl = telvora::dialogs::builtInDialog("DISPLAY");
    ASSERT_TRUE(tmpl);
    for (int id : {ids::Password, ids::PcPassword})
        EXPECT_TRUE(tmpl->control(id)->has(telvora::dialogs::FlagPassword)) << id;

    SessionRecord r;
    SetText(r.logonPassword, "secret");
    r.hidePassword = 1;
    open(r, dir.file("h.tsf"));
    // With hidePassword set, the edit shows kHiddenPassword instead of the real text. Save writes
    // the stored password, not the placeholder.
    EXPECT_EQ(d.text(ids::Password), kHiddenPassword);
    click(ids::Save);
    EXPECT_EQ(TextOf(saved(dir.file("h.tsf")).logonPassword), "secret");
    d.setChecked(ids::HidePassword, false); // shown again only after reopening
    click(ids::Save);
    // Unchecking the box leaves the placeholder in the edit, and Save still writes "secret".
    EXPECT_EQ(TextOf(saved(dir.file("h.tsf")).logonPassword), "secret");

    SessionRecord t;
    open(t, dir.file("t.tsf"));
    // Both password edits are typed into, but Save reads only the one shown for the record's
    // session type. For a default record that is Password, so "stale" is not stored.
    type(ids::Password, "typed");
    type(ids::PcPassword, "stale");
    click(ids::Save);
    EXPECT_EQ(TextOf(saved(dir.file("t.tsf")).logonPassword), "typed");
}

TEST_F(Editor, PhoneDirectoryIsWrittenCompanyFirstAfterSortByName) {
    SessionRecord r;
    r.sessionType = kPhoneSession;
    ASSERT_TRUE(WriteSessionFile(dir.file("p.tsf"), r,
                                 std::vector{PhoneEntry::Make("Zeta Inc", "Adams", "555-0001"),
                                             PhoneEntry::Make("Acme", "Young", "555-0002")},
                                 nullptr)
                    .ok());
    openFile(dir.file("p.tsf"));
    // A phone session switches the caption to the directory title, shows the phone list and
    // disables the terminal page.
    EXPECT_EQ(d.text(ids::Caption).rfind("Telephone Directory for [", 0), 0u);
    EXPECT_TRUE(d.visible(ids::PhoneList));
    EXPECT_FALSE(d.enabled(ids::TermPage));
    // Company fields are 19 characters wide; on disk a tab follows each field, giving 20 bytes.
    // The company edit shows Acme, although Acme's entry was written second.
    EXPECT_EQ(d.text(ids::PhoneCompany), "Acme               ");

    // With no row selected (-1), Remove and Change leave the list untouched.
    const auto countBefore = d.listItems(ids::PhoneList).size();
    d.setSelection(ids::PhoneList, -1);
    click(ids::PhoneRemove);
    click(ids::PhoneChange);
    EXPECT_EQ(d.listItems(ids::PhoneList).size(), countBefore);

    // After sorting by name, the rows are Adams, Miller, Young. Each row starts with the name
    // padded to 19 characters plus a tab, which is the 20-character prefix checked below.
    click(ids::SortName);
    d.setText(ids::PhoneCompany, "Beta Ltd");
    d.setText(ids::PhoneName, "Miller");
    d.setText(ids::PhoneNumber, "555-0003");
    click(ids::PhoneAdd);
    const auto listed = d.listItems(ids::PhoneList);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].substr(0, 20), "Adams              \t");
    EXPECT_EQ(listed[1].substr(0, 6), "Miller");
    click(ids::Save);

    // The entries are saved in the sorted order, but each entry keeps the company-name-number
    // field order. The count becomes 3.
    const auto back = saved(dir.file("p.tsf"));
    EXPECT_EQ(back.phoneEntryCount, 3);
    const auto entries = ReadPhoneEntries(dir.file("p.tsf"), 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], PhoneEntry::Make("Zeta Inc", "Adams", "555-0001"));
    EXPECT_EQ(entries[1], PhoneEntry::Make("Beta Ltd", "Miller", "555-0003"));
    EXPECT_EQ(entries[2], PhoneEntry::Make("Acme", "Young", "555-0002"));
}

// PC-to-PC defaults set connectLocal and every baud index: 3 for each port, and 8 for the current
// port 1. Flow-control bits are cleared only in port 1's settings block; ports 0, 2 and 3 keep
// their defaults.
TEST_F(Editor, PcToPcSetDefaultsChangesOnlyTheCurrentPort) {
    SessionRecord r;
    r.sessionType = kPcToPcSession;
    r.portIndex = 1;
    r.baudIndex = {1, 1, 1, 1};
    open(r, dir.file("c.tsf"));
    EXPECT_TRUE(d.visible(ids::HostaroPhone));
    EXPECT_FALSE(d.visible(ids::DialNumber));
    click(ids::PcDefaults);
    const auto& e = editor->editCopy();
    EXPECT_EQ(e.sessionType, kPcToPcSession);
    EXPECT_EQ(e.connectLocal, 1);
    EXPECT_EQ(e.baudIndex, (std::array<std::uint8_t, 4>{3, 8, 3, 3}));
    EXPECT_EQ(e.portSettings[1].flags2 & (kOutX | kInX | kRtsFlow), 0);
    EXPECT_EQ(e.portSettings[1].flags1 & kOutxCtsFlow, 0);
    for (int p : {0, 2, 3})
        EXPECT_EQ(e.portSettings[p], SessionRecord{}.portSettings[p]) << p;
    EXPECT_EQ(d.selection(ids::Baud), 8);
    EXPECT_TRUE(d.checked(ids::FlowNone));
    // Exit asks nothing after the defaults, so the editor does not treat them as an unsaved
    // change.
    click(ids::Exit);
    EXPECT_TRUE(host.boxes.empty());
}

// The output-side bits (kOutxCtsFlow, kOutX) decide the handshake, and the input-side bits are
// rewritten to match; other bits are kept. For example, kOutX with kRtsFlow gives Software, which
// drops RTS and adds kInX. In the last row, kDiscardNul survives untouched.
TEST_F(Editor, HandshakeIsNormalisedPerPortAndKeptAcrossPortChanges) {
    struct Row {
        std::uint8_t flags1, flags2;
        Handshake shown;
        std::uint8_t flags1After, flags2After;
    } rows[] = {
        {kOutxCtsFlow, kOutX, Handshake::Both, kOutxCtsFlow, kOutX | kInX | kRtsFlow},
        {0, kOutX | kRtsFlow, Handshake::Software, 0, kOutX | kInX},
        {kOutxCtsFlow, kInX, Handshake::Hardware, kOutxCtsFlow, kRtsFlow},
        {0, kInX | kRtsFlow | kDiscardNul, Handshake::None, 0, kDiscardNul},
    };
    for (const auto& row : rows) {
        PortSettingsBlock b;
        b.flags1 = row.flags1;
        b.flags2 = row.flags2;
        EXPECT_EQ(NormaliseHandshake(b), row.shown);
        EXPECT_EQ(b.flags1, row.flags1After);
        EXPECT_EQ(b.flags2, row.flags2After);
    }

    open(SessionRecord{});
    click(ids::CommPage);
    EXPECT_TRUE(d.visible(ids::XonChar));
    // Each radio button is set on its own here, so the previous choice is unchecked by hand.
    // FlowNone+2 is Software and FlowNone+3 is Hardware.
    d.setChecked(ids::FlowNone + 2, false);
    d.setChecked(ids::FlowNone + 3, true); // Hardware on Com1
    d.setText(ids::XonChar, "999");        // kept inside a byte
    // Changing the port first stores the shown flow and XON values into the port being left, then
    // loads the chosen port. On the way back to port 0, Hardware is still shown and the typed 999
    // reads as 255.
    choose(ids::Port, 2);
    EXPECT_TRUE(d.checked(ids::FlowNone + 2)); // Com3 still Software
    choose(ids::Port, 0);
    EXPECT_TRUE(d.checked(ids::FlowNone + 3));
    EXPECT_EQ(d.text(ids::XonChar), "255");
}

// The directory is missing, so Save fails and shows its error box, answered with Ok. The edit
// stays unsaved, and Exit still asks "Save Changes".
TEST_F(Editor, AFailedSaveKeepsAsking) {
    open(SessionRecord{}, dir.file("missing/a.tsf"));
    type(ids::DialNumber, "555");
    host.answers = {Button::Ok};
    click(ids::Save);
    EXPECT_FALSE(host.boxes.empty()); // "Unable to Create File "
    host.boxes.clear();
    host.answers = {Button::Cancel};
    click(ids::Exit);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, kTextSaveChanges);
}

// Clicking FkeyCtrl while it is unchecked in memory changes nothing. Checking it and clicking
// shows the Ctrl set, whose first label is "Ctl F2". Unchecking shows the first set again with
// "hello" kept. The saved record differs from savedCopy only in that one command.
TEST_F(Editor, FunctionKeySetsToggleWithoutOtherChanges) {
    open(SessionRecord{}, dir.file("f.tsf"));
    type(ids::FkeyCommand0, "hello");
    click(ids::FkeyCtrl); // not checked in memory: set it first
    d.setChecked(ids::FkeyCtrl, true);
    click(ids::FkeyCtrl);
    EXPECT_EQ(d.text(ids::FkeyLabel0), "Ctl F2");
    d.setChecked(ids::FkeyCtrl, false);
    click(ids::FkeyCtrl);
    EXPECT_EQ(d.text(ids::FkeyCommand0), "hello");
    SessionRecord expected = editor->savedCopy();
    SetText(expected.fkeys[0][0].command, "hello");
    click(ids::Save);
    EXPECT_EQ(EncodeSessionRecord(saved(dir.file("f.tsf"))), EncodeSessionRecord(expected));
}

// The editor's Save As output must match, byte for byte, a file built by the tvsession tool from a
// new default record with the same fields set.
TEST_F(Editor, ASessionWrittenByTheEditorEqualsTheSameMadeWithTvsession) {
    open(SessionRecord{});
    type(ids::Notes, "Work BBS");
    type(ids::DialNumber, "555-1234");
    choose(ids::Emulation, 4);
    choose(ids::Baud, 5);
    d.setChecked(ids::LocalEcho, true);
    d.setChecked(ids::IceColors, true);
    d.setChecked(ids::Utf8, true);
    d.setChecked(ids::Local, true);
    d.setChecked(ids::Modem, false);
    // The 26 letters are cut to the 20 stored, which is the value given to the tool.
    type(ids::Answerback, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); // 20 kept
    // Save As keeps the editor open and moves the caption to the new file.
    click(ids::SaveAs);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.text(ids::Caption),
              "Terminal Session Parameters for [" + dir.file("new.tsf") + "]");

    // TELVORA_BINARY_DIR is a compile-time macro naming the build tree. termFlags=13 is the sum of
    // the three checked boxes' bits, one of them the UTF-8 bit 0x04. connectLocal=1 matches Local
    // checked with Modem unchecked. Baud 5 goes to the current port 0, and the other ports stay at
    // 3.
    const std::string tool = TELVORA_BINARY_DIR "/tools/tvsession/tvsession";
    const std::string other = dir.file("tool.tsf");
    ASSERT_EQ(telvora::test::RunProgram(tool, {"new", other}, dir.path()).status, 0);
    ASSERT_EQ(telvora::test::RunProgram(tool,
                                        {"set", other, "notes=Work BBS", "dialNumber=555-1234",
                                         "emulation=4", "baudIndex=5,3,3,3", "termFlags=13",
                                         "connectLocal=1", "answerback=ABCDEFGHIJKLMNOPQRST"},
                                        dir.path())
                  .status,
              0);
    EXPECT_EQ(ReadBytes(dir.file("new.tsf")), ReadBytes(other));
}

// The UTF-8 box is bit 0x04 of termFlags: checking it changes that bit and no other byte
// of the saved record; it can be checked only for the emulations that take UTF-8.
TEST_F(Editor, TheUtf8BoxIsOneBitOfTheTerminalFlags) {
    SessionRecord r;
    r.emulation = 4;
    r.termFlags = kLocalEcho | kIceColors;
    ASSERT_TRUE(WriteSessionFile(dir.file("a.tsf"), r, {}, nullptr).ok());
    const auto before = ReadBytes(dir.file("a.tsf"));
    openFile(dir.file("a.tsf"));
    EXPECT_FALSE(d.checked(ids::Utf8));
    d.setChecked(ids::Utf8, true);
    click(ids::Save);
    const auto after = ReadBytes(dir.file("a.tsf"));
    ASSERT_EQ(after.size(), before.size());
    // Every byte offset that differs is collected. Exactly one may differ, and it must equal the
    // old byte with 0x04 added.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(after[changed[0]]),
              static_cast<std::uint8_t>(before[changed[0]]) | 0x04);
    EXPECT_EQ(saved(dir.file("a.tsf")).termFlags, kLocalEcho | kIceColors | kUtf8);
    // Opened again, the box shows the bit.
    openFile(dir.file("a.tsf"));
    EXPECT_TRUE(d.checked(ids::Utf8));

    // Emulations by number: Ansi, Ansi-BBS, None, Vidtex, VT-102, VT-52.
    const bool takes[] = {false, false, true, false, true, false};
    for (int e = 0; e < 6; ++e) {
        // The box is enabled or disabled as soon as the emulation changes.
        choose(ids::Emulation, e);
        EXPECT_EQ(d.enabled(ids::Utf8), takes[e]) << "emulation " << e;
    }
}

// With two colours per row, right from colour 1 wraps to 0 and left wraps back to 1. With 16
// colours, selecting 12 puts the row start at 8. next on the last row stays at 8, and previous
// moves both the row and the selection to 0.
TEST_F(Editor, PaletteWrapsInsideItsRow) {
    PaletteState p;
    p.setCount(2);
    EXPECT_EQ(p.perRow, 2);
    p.selectWithRow(1);
    p.right();
    EXPECT_EQ(p.selected, 0);
    p.left();
    EXPECT_EQ(p.selected, 1);
    p.setCount(16);
    p.selectWithRow(12);
    EXPECT_EQ(p.first, 8);
    p.next();
    EXPECT_EQ(p.first, 8);
    p.previous();
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.selected, 0);
}

// Saving through an editor made by EditCurrentSession reports each save through the saved
// callback. Only a save to the current file (here cur.tsf) copies the record into current.
TEST_F(Editor, SavingTheCurrentSessionsFileMakesItCurrent) {
    CurrentSession current;
    current.directory = dir.path();
    current.fileName = "cur.tsf";
    ASSERT_TRUE(WriteSessionFile(current.path(), current.record, {}, nullptr).ok());
    int told = 0;
    auto s = services();
    s.saved = [&](const std::string&, const SessionRecord&, const std::vector<PhoneEntry>&) {
        ++told;
    };
    editor = EditCurrentSession(current, s);
    editor->init(d);
    type(ids::DialNumber, "555-9999");
    click(ids::Save);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(TextOf(current.record.dialNumber), "555-9999");

    saveAsName = "other.tsf";
    type(ids::DialNumber, "555-0000");
    click(ids::SaveAs);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(TextOf(current.record.dialNumber), "555-9999"); // another file: not current
}

// Out-of-range values from a file are pulled back into their tables: port 9 becomes 3, byte size 0
// becomes 5 and stop bits 7 become 2. The remaining values are only checked against the table
// size. Exit asks nothing, so these changes do not count as unsaved edits.
TEST_F(Editor, IndexesReadFromAFileAreKeptInsideTheirTables) {
    SessionRecord r;
    r.portIndex = 9;
    r.emulation = 40;
    r.scrollPages = 9;
    r.colorChar = 300;
    r.portSettings[3].byteSize = 0;
    r.portSettings[3].stopBits = 7;
    r.commBufferSize = 200;
    open(r, dir.file("odd.tsf"));
    const auto& e = editor->editCopy();
    EXPECT_EQ(e.portIndex, 3);
    EXPECT_LT(e.emulation, 6);
    EXPECT_LT(e.scrollPages, 4);
    EXPECT_LT(e.colorChar, 16);
    EXPECT_EQ(e.portSettings[3].byteSize, 5);
    EXPECT_EQ(e.portSettings[3].stopBits, 2);
    EXPECT_LT(e.commBufferSize, 5);
    click(ids::Exit);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(Editor, FiltersAndTheColourChoiceGoThroughTheirControls) {
    SessionRecord r;
    r.captureFilter = {};
    r.captureFilter[13] = 1;
    r.displayFilter = {};
    open(r, dir.file("f.tsf"));
    // Each filter is shown as one '0' or '1' per entry. The capture filter has 34 entries, so
    // index 13 is character 13; the display filter has 32.
    EXPECT_EQ(d.text(ids::CaptureFilter), std::string(13, '0') + "1" + std::string(20, '0'));
    EXPECT_EQ(d.text(ids::DisplayFilter), std::string(32, '0'));
    // One row of eight of the sixteen colours is shown, its choice counted from the row.
    ASSERT_EQ(d.listItems(ids::ColorControl).size(), 8u);
    // The colour list edits the attribute whose radio button is checked, so the test reads back
    // whichever field that is.
    const int attribute = d.checked(ids::ColorBlink) ? ids::ColorBlink : ids::ColorChar;
    // PaletteNext shows the second row (colours 8 to 15) with the selection on its first item.
    // Item 3 is therefore colour 8 + 3 = 11.
    click(ids::PaletteNext);
    EXPECT_EQ(d.selection(ids::ColorControl), 0);
    choose(ids::ColorControl, 3); // colour 11
    // The 34-character text clears entry 13 and sets entries 32 and 33.
    d.setText(ids::CaptureFilter, std::string(32, '0') + "11");
    d.setText(ids::DisplayFilter, std::string(7, '0') + "1" + std::string(24, '0'));
    click(ids::Save);
    const SessionRecord s = saved(dir.file("f.tsf"));
    EXPECT_EQ(s.captureFilter[13], 0);
    EXPECT_EQ(s.captureFilter[32], 1);
    EXPECT_EQ(s.captureFilter[33], 1);
    EXPECT_EQ(s.displayFilter[7], 1);
    EXPECT_EQ(attribute == ids::ColorBlink ? s.colorBlink : s.colorChar, 11);
}
