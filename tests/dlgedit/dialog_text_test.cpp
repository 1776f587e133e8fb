// The DIALOGBOX ... DEND text: exact lines written for hand-made designs, every item kind
// written and read back, the reader's tolerance of hand-typed text, and hostile texts.
#include "dialogs/dialog_text.h"

#include <gtest/gtest.h>

#include <string>

namespace telvora::dialogs {
namespace {

// Builds a design with only a frame, whose last member, the help id, stays unset.
DialogDesign frameOnly(int x, int y, int cx, int cy, unsigned flags = 0, std::string caption = {}) {
    DialogDesign d;
    d.frame = {x, y, cx, cy, flags, std::move(caption), std::nullopt};
    return d;
}

// Sets the text only for kinds that hold one, so other kinds keep what newItem gives and match
// what the reader returns.
DesignItem item(ItemKind kind, int sub, int x, int y, int cx, int cy, std::string text = {},
                std::string v1 = {}, std::string v2 = {}) {
    DesignItem it = newItem(kind, x, y);
    it.sub = sub;
    it.cx = cx;
    it.cy = cy;
    if (kindInfo(kind).hasText) it.text = std::move(text);
    it.var1 = std::move(v1);
    it.var2 = std::move(v2);
    return it;
}

DesignItem with(DesignItem it, ItemAttributes a) {
    it.attributes = a;
    return it;
}

// With no flags and no help id, the frame line stops after four numbers and DEND follows at once,
// each with a three-space indent.
TEST(DialogText, EmptyDesignIsTwoLines) {
    EXPECT_EQ(writeDialogText(frameOnly(40, 30, 120, 80)), "   DIALOGBOX 40, 30, 120, 80\r\n"
                                                           "   DEND\r\n");
}

// The frame flags are written as one decimal number, here 20, followed by the quoted caption;
// HELPID goes on its own line with a six-space indent.
TEST(DialogText, FrameFlagsCaptionAndHelpId) {
    auto d = frameOnly(10, 20, 200, 100, FrameCaption | FrameSmallFont, "Setup");
    d.frame.helpId = 77;
    EXPECT_EQ(writeDialogText(d), "   DIALOGBOX 10, 20, 200, 100, 20, \"Setup\"\r\n"
                                  "      HELPID 77\r\n"
                                  "   DEND\r\n");
    // Flags without the caption flag write no caption, even when one is held.
    auto c = frameOnly(1, 2, 3, 4, FrameCentered | FrameModeless, "kept");
    // Here the flags are written as 9, and the held caption "kept" is dropped because the caption
    // flag is not set.
    EXPECT_EQ(writeDialogText(c), "   DIALOGBOX 1, 2, 3, 4, 9\r\n   DEND\r\n");
}

// Every keyword, hand-written as the macro syntax has it; read back it is the same design.
struct Row {
    // The item to write and the single line it must produce, without indent or line ending.
    DesignItem item;
    const char* line;
};

class EveryKind : public testing::TestWithParam<Row> {};

// Each row is written inside a bare frame, compared line for line, read back and compared field by
// field.
TEST_P(EveryKind, WrittenExactlyAndReadBack) {
    auto d = frameOnly(5, 6, 300, 200);
    d.items.push_back(GetParam().item);
    const std::string text = writeDialogText(d);
    EXPECT_EQ(text, std::string("   DIALOGBOX 5, 6, 300, 200\r\n      ") + GetParam().line +
                        "\r\n   DEND\r\n");
    const auto r = readDialogText(text);
    ASSERT_TRUE(r.ok()) << textErrorMessage(r.error);
    // end points at the "\r\n" after DEND, two bytes before the end of the text.
    EXPECT_EQ(r.end, text.size() - 2);
    auto expected = d;
    // A combo box is always written with the height kComboHeight, so its cy of 90 comes back as
    // 42.
    if (expected.items[0].kind == ItemKind::ComboBox) expected.items[0].cy = kComboHeight;
    EXPECT_EQ(r.design, expected);
}

using K = ItemKind;
// Attributes follow the item's own arguments: an unset id writes no ID word, id 0 still writes "ID
// 0", and the flags mask 0x3FF writes ten flag words in a fixed order.
INSTANTIATE_TEST_SUITE_P(
    Items, EveryKind,
    testing::Values(
        Row{item(K::Text, AlignLeft, 1, 2, 16, 8, "&Name:"), "LTEXT 1, 2, 16, 8, \"&Name:\""},
        Row{item(K::Text, AlignCenter, 1, 2, 16, 8, "mid"), "CTEXT 1, 2, 16, 8, \"mid\""},
        Row{item(K::Text, AlignRight, 1, 2, 16, 8, ""), "RTEXT 1, 2, 16, 8, \"\""},
        Row{item(K::VariableText, 0, 3, 4, 16, 9, {}, "V$"), "VTEXT 3, 4, 16, 9, V$"},
        Row{item(K::DirPath, 0, 3, 4, 16, 8), "DIRPATH 3, 4, 16, 8"},
        Row{item(K::CheckBox, 0, 7, 8, 28, 10, "Log", "LOG"),
            "CHECKBOX 7, 8, 28, 10, \"Log\", LOG"},
        Row{item(K::PushButton, PushNormal, 0, 0, 50, 14, "Go"), "PUSHBUTTON 0, 0, 50, 14, \"Go\""},
        Row{item(K::PushButton, PushDefault, 0, 0, 50, 14, "OK"),
            "DEFPUSHBUTTON 0, 0, 50, 14, \"OK\""},
        Row{item(K::PushButton, PushCancel, 0, 0, 50, 14, "Cancel"),
            "CANCELBUTTON 0, 0, 50, 14, \"Cancel\""},
        Row{item(K::PushButton, PushDefaultCancel, 0, 0, 50, 14, "Quit"),
            "DEFCANCELBUTTON 0, 0, 50, 14, \"Quit\""},
        Row{item(K::PushButton, PushUpdate, 0, 0, 50, 14, "Refresh"),
            "UPDATEPB 0, 0, 50, 14, \"Refresh\""},
        Row{item(K::RadioButton, RadioGroupStart, 9, 10, 28, 10, "A", "R1"),
            "BEGINGROUP_RADIOBUTTON 9, 10, 28, 10, \"A\", R1"},
        Row{item(K::RadioButton, RadioWithinGroup, 9, 20, 28, 10, "B", "R2"),
            "RADIOBUTTON 9, 20, 28, 10, \"B\", R2"},
        Row{item(K::RadioButton, RadioGroupEnd, 9, 30, 28, 10, "C", "R3"),
            "ENDGROUP_RADIOBUTTON 9, 30, 28, 10, \"C\", R3"},
        Row{item(K::ListBox, 0, 11, 12, 49, 33, {}, "L$", "S$"), "LISTBOX 11, 12, 49, 33, L$, S$"},
        Row{item(K::FileListBox, 0, 11, 12, 49, 33, {}, "F$", "S$"),
            "FLISTBOX 11, 12, 49, 33, F$, S$"},
        Row{item(K::DirListBox, 0, 11, 12, 49, 33, {}, "P$", "S$"),
            "DIRLISTBOX 11, 12, 49, 33, P$, S$"},
        Row{item(K::ComboBox, 0, 13, 14, 32, 90, {}, "L$", "T$"),
            "COMBOBOX 13, 14, 32, 42, L$, T$"},
        Row{item(K::Edit, 0, 15, 16, 32, 12, {}, "NAME$"), "EDIT 15, 16, 32, 12, NAME$"},
        Row{item(K::FileEdit, 0, 15, 16, 49, 33, {}, "FILE$"), "SEDIT 15, 16, 49, 33, FILE$"},
        Row{item(K::FileText, 0, 15, 16, 49, 33, {}, "FILE$"), "STEXT 15, 16, 49, 33, FILE$"},
        Row{item(K::GroupBox, 0, 2, 2, 32, 34, "Port"), "GROUPBOX 2, 2, 32, 34, \"Port\""},
        // The attributes of the program's own dialogs, after the arguments of any kind.
        Row{with(item(K::Edit, 0, 70, 6, 184, 12, {}, "C101$"),
                 {101, false, FlagPassword | FlagHidden, 63}),
            "EDIT 70, 6, 184, 12, C101$, ID 101, PASSWORD, HIDDEN, MAXLEN 63"},
        Row{with(item(K::Text, AlignLeft, 120, 86, 280, 60, "termfilt"), {473, true, 0, 0}),
            "LTEXT 120, 86, 280, 60, \"termfilt\", ID 473, FRAME"},
        Row{with(item(K::DirPath, 0, 3, 4, 16, 8), {0, false, FlagDisabled, 0}),
            "DIRPATH 3, 4, 16, 8, ID 0, DISABLED"},
        Row{with(item(K::ListBox, 0, 11, 12, 49, 33, {}, "L$", "S$"),
                 {std::nullopt, false, 0x3FF, 0}),
            "LISTBOX 11, 12, 49, 33, L$, S$, PASSWORD, READONLY, MULTILINE, DISABLED, HIDDEN, "
            "SORTED, BORDER, GROUP, EDITABLE, FIXED"}));

// Checks that attributes are taken only from the item's own line.
TEST(DialogText, AttributesAreWordsOfTheirLineOnly) {
    // Typed by hand: lower case, blanks for commas; a keyword after an item on its line is
    // still the next item, and a word of the next line is no attribute.
    const auto r = readDialogText("DIALOGBOX 1,2,3,4\r\n"
                                  "edit 1,2,3,4,a$ id 7 hidden maxlen 9 LTEXT 5,6,7,8,\"b\"\r\n"
                                  "CHECKBOX 1,2,3,4,\"c\",C\r\n"
                                  "GROUPBOX 1,2,3,4,\"g\"\r\n"
                                  "DEND");
    ASSERT_TRUE(r.ok()) << textErrorMessage(r.error);
    ASSERT_EQ(r.design.items.size(), 4u);
    // Lower-case attribute words are accepted and the blanks stand for commas. The LTEXT on the
    // same line ends the attribute list and starts item 1.
    EXPECT_EQ(r.design.items[0].attributes, (ItemAttributes{7, false, FlagHidden, 9}));
    EXPECT_EQ(r.design.items[1].text, "b");
    EXPECT_TRUE(r.design.items[1].attributes.empty());
    // The GROUPBOX word on the next line is not taken as an attribute of the check box.
    EXPECT_TRUE(r.design.items[2].attributes.empty());
    EXPECT_EQ(r.design.items[3].kind, K::GroupBox);
}

// Builds one item of every kind, writes the design and reads it back, and expects the same items
// in the same order.
TEST(DialogText, WholeDesignRoundTripsInListOrder) {
    auto d = frameOnly(20, 10, 160, 90, FrameCaption | FrameCentered, "All");
    d.frame.helpId = 5;
    for (const auto& k : itemKinds())
        d.items.push_back(newItem(k.kind, 4, 4));
    for (auto& it : d.items) { // the reader gives names upper-cased
        for (auto& c : it.var1)
            c = static_cast<char>(std::toupper(c));
        for (auto& c : it.var2)
            c = static_cast<char>(std::toupper(c));
        // The combo height is set in advance, because writing turns any height into kComboHeight.
        if (it.kind == K::ComboBox) it.cy = kComboHeight;
    }
    const auto r = readDialogText(writeDialogText(d));
    ASSERT_TRUE(r.ok()) << textErrorMessage(r.error);
    EXPECT_EQ(r.design, d);
}

// Checks that text typed by hand reads the same as the form the writer produces.
TEST(DialogText, HandTypedTextReadsLikeTheWrittenForm) {
    // Lower case, no blanks after commas, a tab, names typed in lower case, CR-less lines,
    // and the text of a radio group as drawn.
    const auto r = readDialogText("dialogbox 1,2,3,4,20,\"Setup\"\n"
                                  "\tbegingroup_radiobutton 1,2,3,4,\"a\",one\n"
                                  "radiobutton 1,2,3,4,\"b\",two\n"
                                  "endgroup_radiobutton 1,2,3,4,\"c\",three\n"
                                  "helpid 9\n"
                                  "dend");
    ASSERT_TRUE(r.ok()) << textErrorMessage(r.error);
    // Frame flags 20 include the caption flag, so "Setup" is kept. HELPID typed after the items
    // still sets the frame's help id.
    auto expected = frameOnly(1, 2, 3, 4, 20, "Setup");
    expected.frame.helpId = 9;
    expected.items = {item(K::RadioButton, RadioGroupStart, 1, 2, 3, 4, "a", "ONE"),
                      item(K::RadioButton, RadioWithinGroup, 1, 2, 3, 4, "b", "TWO"),
                      item(K::RadioButton, RadioGroupEnd, 1, 2, 3, 4, "c", "THREE")};
    EXPECT_EQ(r.design, expected);
}

// Checks reading that starts partway into a text.
TEST(DialogText, ReadingStartsAtAnOffsetAndStopsAfterDend) {
    const std::string source = "X = 1\r\n   DIALOGBOX 1, 2, 3, 4\r\n   DEND\r\nY = 2\r\n";
    // The offset 7 skips exactly "X = 1\r\n", so reading starts at the DIALOGBOX line.
    const auto r = readDialogText(source, 7);
    ASSERT_TRUE(r.ok());
    // Reading stops at the line ending after DEND, so the rest of the source, including that line
    // ending, is left to the caller.
    EXPECT_EQ(source.substr(r.end), "\r\nY = 2\r\n");
}

TEST(DialogText, VariableNameEndsAtItsLine) {
    // The name must not run on into the next line's keyword.
    const auto r = readDialogText("DIALOGBOX 1,2,3,4\r\nEDIT 1,2,3,4, A$\r\nDEND");
    ASSERT_TRUE(r.ok()) << textErrorMessage(r.error);
    EXPECT_EQ(r.design.items.at(0).var1, "A$");
    // And a text without its closing quote ends at its line.
    const auto t = readDialogText("DIALOGBOX 1,2,3,4\nLTEXT 1,2,3,4, \"open\nDEND");
    ASSERT_TRUE(t.ok()) << textErrorMessage(t.error);
    EXPECT_EQ(t.design.items.at(0).text, "open");
}

// A text the reader must refuse, the error it must give, and how many items the design still holds
// when reading stops.
struct BadRow {
    std::string text;
    TextError error;
    std::size_t itemsKept;
};

// Frame line plus n copies of line, with no DEND, so callers append their own ending or leave it
// out.
std::string items(const char* line, int n) {
    std::string s = "DIALOGBOX 1,2,3,4\r\n";
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

class Hostile : public testing::TestWithParam<BadRow> {};

// Whatever the error, errorAt must point inside the text or at its end.
TEST_P(Hostile, RefusedKeepingWhatCameBefore) {
    const auto& row = GetParam();
    const auto r = readDialogText(row.text);
    EXPECT_EQ(r.error, row.error) << textErrorMessage(r.error);
    EXPECT_EQ(r.design.items.size(), row.itemsKept);
    EXPECT_LE(r.errorAt, row.text.size());
}

// The default limits are 100 items and 8 group boxes: the 101st LTEXT or the 9th GROUPBOX stops
// reading with 100 or 8 items kept. An unknown attribute word keeps its item (itemsKept 1), while
// a bad ID or MAXLEN number drops it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Hostile,
    testing::Values(
        BadRow{"", TextError::NoDialogBox, 0},
        BadRow{"LTEXT 1,2,3,4,\"a\"\r\nDEND", TextError::NoDialogBox, 0},
        BadRow{items("LTEXT 1,2,3,4,\"a\"\r\n", 2), TextError::MissingEnd, 2},
        BadRow{"DIALOGBOX 1,2,3", TextError::MissingNumber, 0},
        BadRow{"DIALOGBOX 1,2,3,x\r\nDEND", TextError::MissingNumber, 0},
        BadRow{"DIALOGBOX 1,2,3,99999999999999999999\r\nDEND", TextError::NumberTooLarge, 0},
        BadRow{"DIALOGBOX 1,2,3,4,4 Setup\r\nDEND", TextError::MissingText, 0},
        BadRow{items("PUSHBUTTON 1,2,3,4\r\n", 1) + "DEND", TextError::MissingText, 0},
        BadRow{items("EDIT 1,2,3,4,\r\n", 1) + "DEND", TextError::MissingVariable, 0},
        BadRow{items("EDIT 1,2,3,4,A$\r\n", 1) + "BUTTON 1,2,3,4\r\nDEND", TextError::UnknownWord,
               1},
        BadRow{items("EDIT 1,2,3,4,A$\r\n", 1) + "DIALOGBOX 1,2,3,4\r\nDEND",
               TextError::UnknownWord, 1},
        BadRow{items("HELPID\r\n", 1) + "DEND", TextError::MissingNumber, 0},
        BadRow{items("EDIT 1,2,3,4,A$, ID\r\n", 1) + "DEND", TextError::MissingNumber, 0},
        BadRow{items("EDIT 1,2,3,4,A$, MAXLEN x\r\n", 1) + "DEND", TextError::MissingNumber, 0},
        BadRow{items("EDIT 1,2,3,4,A$, ID 99999\r\n", 1) + "DEND", TextError::NumberTooLarge, 0},
        BadRow{items("EDIT 1,2,3,4,A$, SHINY\r\n", 1) + "DEND", TextError::UnknownWord, 1},
        // Overlong lines: a label, a caption and a name over their limits.
        BadRow{"DIALOGBOX 1,2,3,4\r\nLTEXT 1,2,3,4,\"" + std::string(5000, 'x') + "\"\r\nDEND",
               TextError::TooLong, 0},
        BadRow{"DIALOGBOX 1,2,3,4,4,\"" + std::string(256, 'c') + "\"\r\nDEND", TextError::TooLong,
               0},
        BadRow{"DIALOGBOX 1,2,3,4\r\nEDIT 1,2,3,4," + std::string(40, 'N') + "$\r\nDEND",
               TextError::TooLong, 0},
        // One item or group box too many: reading stops with what the design may hold.
        BadRow{items("LTEXT 1,2,3,4,\"a\"\r\n", 101) + "DEND", TextError::TooManyItems, 100},
        BadRow{items("GROUPBOX 1,2,3,4,\"g\"\r\n", 9) + "DEND", TextError::TooManyGroups, 8}));

// The same 120 items that the default limits refuse are read in full with a larger item limit.
TEST(DialogText, LimitsAreTheCallersToChoose) {
    // The macro compiler reads with limits of its own.
    const auto text = items("LTEXT 1,2,3,4,\"a\"\r\n", 120) + "DEND";
    EXPECT_EQ(readDialogText(text).error, TextError::TooManyItems);
    const auto r = readDialogText(text, 0, ReadLimits{255, 8});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.design.items.size(), 120u);
}

// The flag chooses the rule for the trailing "$": with false a name must end in it, with true it
// is refused. Blanks and operators are bad characters, 40 characters is too long, and a label may
// not hold a quote, a line break or 256 characters.
TEST(DialogDesign, NamesAndLabelsTheTextCannotHold) {
    EXPECT_EQ(checkVariableName("", false), NameProblem::Empty);
    EXPECT_EQ(checkVariableName("NAME", false), NameProblem::NeedsDollar);
    EXPECT_EQ(checkVariableName("NAME$", true), NameProblem::DollarNotAllowed);
    EXPECT_EQ(checkVariableName("A B$", false), NameProblem::BadCharacter);
    EXPECT_EQ(checkVariableName("A-B", true), NameProblem::BadCharacter);
    EXPECT_EQ(checkVariableName(std::string(40, 'N'), true), NameProblem::TooLong);
    EXPECT_EQ(checkVariableName("Count", true), NameProblem::None);
    EXPECT_EQ(checkLabel("say \"hi\""), TextProblem::Quote);
    EXPECT_EQ(checkLabel("two\nlines"), TextProblem::LineBreak);
    EXPECT_EQ(checkLabel(std::string(256, 'x')), TextProblem::TooLong);
    EXPECT_EQ(checkLabel("&OK"), TextProblem::None);
}

} // namespace
} // namespace telvora::dialogs
