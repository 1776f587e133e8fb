#include "dialogs/dialog_items.h"
#include "dialogs/dialog_template.h"

#include <gtest/gtest.h>

using namespace telvora::dialogs;

namespace {
const char* kText = "# a comment\n"
                    "DIALOG SAMPLE \"Sample \\\"Box\\\"\" 200 100 help=516\n"
                    "LTEXT -1 \"&Name:\" 6 8 40 10\n"
                    "EDIT 101 \"\" 50 6 140 12 password maxlen=10\n"
                    "RADIO 119 \"Tight\" 6 30 40 10 group\n"
                    "EDIT 100 \"\" 6 50 105 12 readonly fixed\n"
                    "DEFPUSH 1 \"&OK\" 60 80 40 14\n";
}

TEST(DialogTemplate, ParsesHeaderControlsAndOptions) {
    auto r = parseDialogTemplate(kText);
    ASSERT_TRUE(r.dialog) << r.error.line << ": " << r.error.message;
    const auto& d = *r.dialog;
    EXPECT_EQ(d.name, "SAMPLE");
    EXPECT_EQ(d.caption, "Sample \"Box\"");
    EXPECT_EQ(d.helpContext, 516);
    ASSERT_EQ(d.controls.size(), 5u);
    const auto* e = d.control(101);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, ControlKind::Edit);
    EXPECT_TRUE(e->has(FlagPassword));
    EXPECT_EQ(e->maxLength, 10);
    EXPECT_FALSE(e->has(FlagFixedFont));
    EXPECT_TRUE(d.control(100)->has(FlagFixedFont));
    EXPECT_TRUE(d.control(100)->has(FlagReadOnly));
    EXPECT_EQ(d.control(1)->kind, ControlKind::DefPushButton);
    EXPECT_EQ(d.controls[0].caption, "&Name:");
}

TEST(DialogTemplate, FormatIsTheInverseOfParse) {
    auto d = parseDialogTemplate(kText).dialog;
    ASSERT_TRUE(d);
    auto again = parseDialogTemplate(formatDialogTemplate(*d)).dialog;
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *d);
}

TEST(DialogTemplate, ReportsTheLineOfAnError) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"LTEXT -1 \"x\" 0 0 1 1\n", 1},
        {"DIALOG A \"a\" 10 10\nBOGUS 1 \"x\" 0 0 1 1\n", 2},
        {"DIALOG A \"a\" 10 10\n\nEDIT 1 \"x 0 0 1 1\n", 3},
        {"DIALOG A \"a\" 10 10\nEDIT x \"\" 0 0 1 1\n", 2},
        {"DIALOG A \"a\" 10 10\nEDIT 1 \"\" 0 0 1 1 shiny\n", 2},
        {"", 0},
    };
    for (const auto& c : cases) {
        auto r = parseDialogTemplate(c.text);
        EXPECT_FALSE(r.dialog) << c.text;
        EXPECT_EQ(r.error.line, c.line) << c.text;
    }
}

TEST(MemoryDialogItems, KeepsStateByIdAndBoundsSelectionAndLength) {
    auto d = parseDialogTemplate(kText).dialog;
    MemoryDialogItems items(*d);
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
