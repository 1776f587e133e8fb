// The filter controls' behaviour without a window: layout, focus and the
// press-then-toggle rule.
#include "session/filter_grid.h"
#include "session/session_editor.h"
#include "session/session_record.h"

#include <gtest/gtest.h>

using namespace telvora::session;

TEST(FilterGrid, LayoutAndLabels) {
    SessionRecord r;
    FilterGrid capture(FilterKind::Capture, r.captureFilter);
    FilterGrid display(FilterKind::Display, r.displayFilter);
    ASSERT_EQ(capture.cellCount(), 34);
    ASSERT_EQ(display.cellCount(), 32);
    struct Row {
        const FilterGrid& grid;
        int cell, column, line;
        const char* label;
    } rows[] = {
        {capture, 0, 7, 1, "^@"},
        {capture, 13, 17, 6, "^M"},
        {capture, 31, 37, 8, "^_"},
        {capture, 32, 7, 9, "Bit Eight"},
        {capture, 33, 27, 9, "ANSII Escapes"},
        {display, 0, 1, 1, "^@"},
        {display, 27, 43, 4, "^["},
        {display, 28, 50, 1, "^\\"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.grid.place(row.cell).column, row.column) << row.cell;
        EXPECT_EQ(row.grid.place(row.cell).line, row.line) << row.cell;
        EXPECT_EQ(row.grid.label(row.cell), row.label) << row.cell;
    }
    EXPECT_TRUE(capture.checked(32)); // the default record strips bit eight
}

// A press marks the cell and focuses it, but only a release on that same cell toggles the record
// byte. A release elsewhere just clears the press. The space key follows the same rule on the
// focused cell: down changes nothing, and up toggles.
TEST(FilterGrid, PressThenToggleAndReleasingElsewhereChangesNothing) {
    SessionRecord r;
    FilterGrid g(FilterKind::Display, r.displayFilter);
    g.mouseDown(13);
    EXPECT_TRUE(g.pressed(13));
    EXPECT_EQ(g.focused(), 13);
    g.mouseUp(14);
    EXPECT_EQ(r.displayFilter[13], 0);
    EXPECT_FALSE(g.pressed(13));
    g.mouseDown(13);
    g.mouseUp(13);
    EXPECT_EQ(r.displayFilter[13], 1);
    g.spaceDown();
    EXPECT_EQ(r.displayFilter[13], 1);
    g.spaceUp();
    EXPECT_EQ(r.displayFilter[13], 0);
}

// Forward tabs return 0 while the focus stays inside the grid. A forward tab past cell 33, or a
// backward tab from cell 0, returns the id of the control that takes the focus and leaves the
// focus at -1.
TEST(FilterGrid, TabWalksTheCellsThenLeaves) {
    SessionRecord r;
    FilterGrid capture(FilterKind::Capture, r.captureFilter);
    capture.focusIn();
    EXPECT_EQ(capture.focused(), 0);
    EXPECT_EQ(capture.tab(true), editor_ids::ModemList);
    EXPECT_EQ(capture.focused(), -1);
    capture.focusIn();
    for (int i = 1; i < 34; ++i)
        EXPECT_EQ(capture.tab(false), 0);
    EXPECT_EQ(capture.focused(), 33);
    EXPECT_EQ(capture.tab(true), 0);
    EXPECT_EQ(capture.focused(), 32);
    capture.tab(false);
    EXPECT_EQ(capture.tab(false), editor_ids::Files);

    // On the display grid, a backward tab after one forward step leaves to Answerback.
    FilterGrid display(FilterKind::Display, r.displayFilter);
    display.focusIn();
    display.tab(false);
    EXPECT_EQ(display.tab(true), editor_ids::Answerback);
}
