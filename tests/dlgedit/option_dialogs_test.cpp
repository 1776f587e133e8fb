// The item and frame options dialogs without windows: what OK keeps, what Cancel leaves,
// and the messages for names and texts the dialog text cannot hold.
#include "option_dialogs.h"

#include "dialogs/dialog_text.h"

#include <gtest/gtest.h>

namespace telvora::dlgedit {
namespace {

using dialogs::IdCancel;
using dialogs::IdOk;
using dialogs::ItemKind;
using dialogs::MemoryDialogItems;
using dialogs::Notify;

struct NameRow {
    ItemKind kind;
    int field; // IdText, IdVariable1 or IdVariable2
    std::string typed;
    std::string message;
};

class RefusedOnOk : public testing::TestWithParam<NameRow> {};

// The row's text goes into its field before OK. The dialog must then stay open, show exactly one
// message, put focus on the refused field and leave the item as newItem made it.
TEST_P(RefusedOnOk, StaysOpenWithTheMessage) {
    const auto& row = GetParam();
    const auto item = dialogs::newItem(row.kind, 3, 4);
    std::vector<std::string> shown;
    // The callback collects each message instead of showing a box, so both the count and the
    // wording can be compared.
    ItemOptions proc(item, [&](const std::string& s) { shown.push_back(s); });
    MemoryDialogItems d(*itemOptionsTemplate(row.kind));
    proc.init(d);
    d.setText(row.field, row.typed);
    proc.command(d, IdOk, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(shown, std::vector<std::string>{row.message});
    EXPECT_EQ(d.focusId(), row.field);
    EXPECT_EQ(proc.item(), item);
}

// By these rows, Edit and ComboBox names must end in '$' and CheckBox names must not. A blank in a
// ListBox name is refused, and so is a double quote in a Text. The messages must match the
// dialog's strings character for character.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedOnOk,
    testing::Values(
        NameRow{ItemKind::Edit, IdVariable1, "", "Variable Name is required!"},
        NameRow{ItemKind::Edit, IdVariable1, "Name",
                "String Variable Name required!^ End variable name with '$'^     Name"},
        NameRow{ItemKind::CheckBox, IdVariable1, "Flag$",
                "Interger Variable Name required!^ Dont end variable name with '$'^    Flag$"},
        NameRow{ItemKind::ComboBox, IdVariable2, "TEXT",
                "String Variable Name required!^ End variable name with '$'^     TEXT"},
        NameRow{ItemKind::ListBox, IdVariable1, "MY LIST$",
                "Variable Name can't hold blanks, commas, quotes or operators!^    MY LIST$"},
        NameRow{ItemKind::Text, IdText, "Say \"hi\"",
                "A text can't hold a double quote (\")!^ The dialog text has no way to write "
                "one."}));

// A new radio button has its second sub-kind check set. After OK, the third check gives
// RadioGroupEnd, which itemKeyword writes as ENDGROUP_RADIOBUTTON. The text and the lower-case
// name come back exactly as typed.
TEST(ItemOptions, OkKeepsSubKindTextAndNamesAsTyped) {
    ItemOptions proc(dialogs::newItem(ItemKind::RadioButton, 1, 2), {});
    MemoryDialogItems d(*itemOptionsTemplate(ItemKind::RadioButton));
    proc.init(d);
    EXPECT_TRUE(d.checked(IdFirstSubKind + 1)); // "With-in Group" is shown second
    d.setChecked(IdFirstSubKind + 1, false);
    d.setChecked(IdFirstSubKind + 2, true); // "Group End"
    d.setText(IdText, "&Last");
    d.setText(IdVariable1, "choice");
    proc.command(d, IdOk, Notify::Clicked);
    ASSERT_TRUE(d.ended());
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(proc.item().sub, dialogs::RadioGroupEnd);
    EXPECT_EQ(proc.item().text, "&Last");
    EXPECT_EQ(proc.item().var1, "choice");
    EXPECT_EQ(dialogs::itemKeyword(proc.item()), "ENDGROUP_RADIOBUTTON");
}

// Cancel ends the dialog even though a name was changed, and item() still equals the item the
// dialog was built from.
TEST(ItemOptions, CancelLeavesTheItem) {
    const auto item = dialogs::newItem(ItemKind::FileListBox, 1, 2);
    ItemOptions proc(item, {});
    MemoryDialogItems d(*itemOptionsTemplate(ItemKind::FileListBox));
    proc.init(d);
    d.setText(IdVariable1, "OTHER$");
    proc.command(d, IdCancel, Notify::Clicked);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(proc.item(), item);
}

// For each kind in the table except DirPath there is a template. Its caption is the kind's options
// title. It has a text field only when hasText is set, and a second variable field only for kinds
// with two variables.
TEST(ItemOptions, EveryKindButTheDirectoryPathHasADialog) {
    for (const auto& k : dialogs::itemKinds()) {
        const auto t = itemOptionsTemplate(k.kind);
        EXPECT_EQ(t.has_value(), k.kind != ItemKind::DirPath) << k.menuText;
        if (!t) continue;
        EXPECT_EQ(t->caption, k.options);
        EXPECT_EQ(t->control(IdText) != nullptr, k.hasText) << k.menuText;
        EXPECT_EQ(t->control(IdVariable2) != nullptr, k.variables == 2) << k.menuText;
    }
}

// The frame starts with no caption and no help id, so the caption field opens disabled.
TEST(FrameOptions, CaptionSmallFontAndHelpNumber) {
    FrameOptions proc(dialogs::DesignFrame{10, 20, 200, 100, 0, "", std::nullopt}, {});
    MemoryDialogItems d(frameOptionsTemplate());
    proc.init(d);
    EXPECT_FALSE(d.enabled(IdCaption));
    d.setChecked(IdCaptionOn, true);
    // Setting the check does not send the command, so the click is sent by hand. That command is
    // what enables the caption field.
    proc.command(d, IdCaptionOn, Notify::Clicked);
    EXPECT_TRUE(d.enabled(IdCaption));
    d.setText(IdCaption, "Setup");
    d.setChecked(IdSmallFont, true);
    d.setChecked(IdHelpOn, true);
    d.setText(IdHelpNumber, "77");
    proc.command(d, IdOk, Notify::Clicked);
    ASSERT_TRUE(d.ended());
    // The frame is written inside an otherwise empty design, so the expected text holds only the
    // DIALOGBOX, HELPID and DEND lines.
    dialogs::DialogDesign design;
    design.frame = proc.frame();
    EXPECT_EQ(dialogs::writeDialogText(design), "   DIALOGBOX 10, 20, 200, 100, 20, \"Setup\"\r\n"
                                                "      HELPID 77\r\n"
                                                "   DEND\r\n");
}

// Each bad help number is refused with a message and the dialog stays open: empty, trailing
// letters, negative, and 99999. Because no OK is accepted, helpId stays empty.
TEST(FrameOptions, HelpNumberMustBeANumber) {
    std::vector<std::string> shown;
    FrameOptions proc(dialogs::DesignFrame{}, [&](const std::string& s) { shown.push_back(s); });
    MemoryDialogItems d(frameOptionsTemplate());
    proc.init(d);
    d.setChecked(IdHelpOn, true);
    for (const char* bad : {"", "12x", "-1", "99999"}) {
        d.setText(IdHelpNumber, bad);
        proc.command(d, IdOk, Notify::Clicked);
        EXPECT_FALSE(d.ended()) << bad;
    }
    // One message per refused attempt, so four bad values give four messages.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_FALSE(proc.frame().helpId);
}

} // namespace
} // namespace telvora::dlgedit
