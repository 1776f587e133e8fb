// Templates made from DIALOGBOX texts: the attributes of the program's own dialogs, the ids
// an item's kind implies, and every dialog of resources/dialogs as tvdlged reads and
// writes it and as the program builds it.
#include "base/resources.h"
#include "dialogs/design_template.h"
#include "dialogs/dialog_items.h"
#include "dialogs/dialog_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace telvora::dialogs;

namespace {

const char* kText = "   DIALOGBOX 8, 8, 200, 100, 4, \"Sample\"\r\n"
                    "      HELPID 516\r\n"
                    "      LTEXT 6, 8, 40, 10, \"&Name:\"\r\n"
                    "      EDIT 50, 6, 140, 12, C101$, ID 101, PASSWORD, MAXLEN 10\r\n"
                    "      BEGINGROUP_RADIOBUTTON 6, 30, 40, 10, \"Tight\", C119, ID 119\r\n"
                    "      RADIOBUTTON 50, 30, 40, 10, \"Loose\", C120, ID 120\r\n"
                    "      EDIT 6, 50, 105, 12, C100$, ID 100, READONLY, FIXED\r\n"
                    "      LTEXT 120, 50, 60, 20, \"capfilt\", ID 144, FRAME, HIDDEN\r\n"
                    "      COMBOBOX 120, 74, 60, 42, L109$, S109$, ID 109, SORTED\r\n"
                    "      DEFPUSHBUTTON 60, 80, 40, 14, \"&OK\"\r\n"
                    "      CANCELBUTTON 110, 80, 40, 14, \"Cancel\"\r\n"
                    "   DEND\r\n";

DialogTemplate fromText(std::string_view text) {
    const DialogTextRead read = readDialogText(text);
    EXPECT_TRUE(read.ok()) << textErrorMessage(read.error);
    return designTemplate(read.design, "SAMPLE");
}

} // namespace

TEST(DialogTemplate, AttributesGiveIdsFlagsAndFrames) {
    const DialogTemplate d = fromText(kText);
    EXPECT_EQ(d.name, "SAMPLE");
    EXPECT_EQ(d.caption, "Sample");
    EXPECT_EQ(d.w, 200);
    EXPECT_EQ(d.h, 100);
    EXPECT_EQ(d.helpContext, 516);
    ASSERT_EQ(d.controls.size(), 9u);
    const auto* e = d.control(101);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, ControlKind::Edit);
    EXPECT_EQ(e->flags, std::uint32_t(FlagPassword));
    EXPECT_EQ(e->maxLength, 10);
    EXPECT_EQ(d.control(100)->flags, std::uint32_t(FlagReadOnly | FlagFixedFont));
    EXPECT_EQ(d.control(119)->flags, std::uint32_t(FlagGroup));
    EXPECT_EQ(d.control(120)->flags, 0u);
    EXPECT_EQ(d.control(144)->kind, ControlKind::Frame);
    EXPECT_EQ(d.control(144)->caption, "capfilt");
    EXPECT_EQ(d.control(144)->flags, std::uint32_t(FlagHidden));
    EXPECT_EQ(d.control(109)->kind, ControlKind::ComboBox);
    EXPECT_EQ(d.control(109)->flags, std::uint32_t(FlagSorted)); // a drop-down list, as a macro's
    // Without an ID: static texts have none, the default and cancel buttons are OK and Cancel.
    EXPECT_EQ(d.controls[0].id, -1);
    EXPECT_EQ(d.controls[0].caption, "&Name:");
    EXPECT_EQ(d.control(IdOk)->kind, ControlKind::DefPushButton);
    EXPECT_EQ(d.control(IdCancel)->kind, ControlKind::PushButton);
}

TEST(DialogTemplate, ItemsWithoutAnIdTakeTheirPlaceInTheList) {
    const DialogTemplate d = fromText("DIALOGBOX 1,2,100,50\r\n"
                                      "GROUPBOX 1,1,50,40,\"g\"\r\n"
                                      "EDIT 2,2,40,12,A$\r\n"
                                      "CHECKBOX 2,20,40,10,\"c\",C\r\n"
                                      "DEND\r\n");
    ASSERT_EQ(d.controls.size(), 3u);
    EXPECT_EQ(d.controls[0].id, -1);
    EXPECT_EQ(d.controls[1].id, kFirstDesignId + 1);
    EXPECT_EQ(d.controls[2].id, kFirstDesignId + 2);
    EXPECT_EQ(d.caption, ""); // no caption flag: no caption
}

TEST(MemoryDialogItems, KeepsStateByIdAndBoundsSelectionAndLength) {
    MemoryDialogItems items(fromText(kText));
    items.setText(101, "abcdefghijklmnop");
    EXPECT_EQ(items.text(101), "abcdefghij");
    items.setListItems(101, {"a", "b"});
    items.setSelection(101, 5);
    EXPECT_EQ(items.selection(101), -1);
    items.setSelection(101, 1);
    EXPECT_EQ(items.selection(101), 1);
    items.setText(999, "ignored");
    EXPECT_EQ(items.text(999), "");
}

// What tvdlged does with a file: read it into a design and write the design out again.
TEST(BuiltInDialogs, TvdlgedReadsAndWritesEachByteForByte) {
    const auto files = telvora::base::resourcesUnder("dialogs/");
    ASSERT_GE(files.size(), 26u);
    for (const auto& f : files) {
        const DialogTextRead read = readDialogText(f.data);
        ASSERT_TRUE(read.ok()) << f.path << ": " << textErrorMessage(read.error);
        EXPECT_EQ(read.end + 2, f.data.size()) << f.path << ": something after DEND";
        EXPECT_EQ(writeDialogText(read.design), f.data) << f.path;
    }
}

// The program builds each dialog as it did from the template files before they became
// DIALOGBOX texts: builtin_dialogs_before.txt lists every control of every dialog as it was
// then (kind, id, x, y, w, h, flags, maxlen, caption). A combo box is written with the
// height 42 now; its closed height comes from its style, its open list from its items.
TEST(BuiltInDialogs, SameDialogsAsBeforeTheTextsChanged) {
    const std::map<ControlKind, std::string> kinds{
        {ControlKind::LText, "LTEXT"},       {ControlKind::CText, "CTEXT"},
        {ControlKind::RText, "RTEXT"},       {ControlKind::Edit, "EDIT"},
        {ControlKind::PushButton, "PUSH"},   {ControlKind::DefPushButton, "DEFPUSH"},
        {ControlKind::CheckBox, "CHECKBOX"}, {ControlKind::RadioButton, "RADIO"},
        {ControlKind::GroupBox, "GROUP"},    {ControlKind::ListBox, "LIST"},
        {ControlKind::ComboBox, "COMBO"},    {ControlKind::Frame, "FRAME"},
    };
    std::ifstream before(TELVORA_DIALOGS_BEFORE);
    ASSERT_TRUE(before) << TELVORA_DIALOGS_BEFORE;
    std::stringstream expected, now;
    expected << before.rdbuf();
    std::string line;
    std::istringstream lines(expected.str());
    int dialogs = 0;
    while (std::getline(lines, line)) {
        if (!line.starts_with("DIALOG ")) continue;
        const std::string name = line.substr(7, line.find(' ', 7) - 7);
        const auto t = builtInDialog(name);
        ASSERT_TRUE(t) << name;
        ++dialogs;
        now << "DIALOG " << t->name << " " << t->w << " " << t->h << " " << t->helpContext << " "
            << t->caption << "\n";
        for (const auto& c : t->controls)
            now << kinds.at(c.kind) << " " << c.id << " " << c.x << " " << c.y << " " << c.w << " "
                << c.h << " " << c.flags << " " << c.maxLength << " " << c.caption << "\n";
    }
    EXPECT_EQ(dialogs, 24);
    // Before, with the combo boxes' heights as they are written now.
    std::string was;
    std::istringstream old(expected.str());
    while (std::getline(old, line)) {
        if (line.starts_with("COMBO ")) {
            std::istringstream words(line);
            std::string w[6];
            for (auto& x : w)
                words >> x;
            std::string rest;
            std::getline(words, rest);
            line = w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " +
                   std::to_string(kComboHeight) + rest;
        }
        was += line + "\n";
    }
    EXPECT_EQ(now.str(), was);
}

// The session editor is more than one design holds: its parts follow each other in order,
// and each is a dialog of its own in tvdlged.
TEST(BuiltInDialogs, PartsFollowInOrder) {
    const auto whole = builtInDialog("DISPLAY");
    ASSERT_TRUE(whole);
    std::size_t at = 0;
    for (const char* file : {"DISPLAY.dlg", "DISPLAY-2.dlg", "DISPLAY-3.dlg"}) {
        const auto text = telvora::base::resource(std::string("dialogs/") + file);
        ASSERT_TRUE(text) << file;
        const DialogTextRead part = readDialogText(*text);
        ASSERT_TRUE(part.ok()) << file;
        const DialogTemplate alone = designTemplate(part.design);
        ASSERT_LE(at + alone.controls.size(), whole->controls.size());
        for (std::size_t i = 0; i < alone.controls.size(); ++i)
            EXPECT_EQ(whole->controls[at + i], alone.controls[i]) << file << " " << i;
        at += alone.controls.size();
    }
    EXPECT_EQ(at, whole->controls.size());
    EXPECT_FALSE(builtInDialog("NO-SUCH-DIALOG"));
}
