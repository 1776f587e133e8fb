// The editor's three custom controls as the dialog builder makes them from their class
// names, driven by keys and the mouse under Qt Test.
#include "dialogs/design_template.h"
#include "dialogs/dialog_text.h"
#include "dialogs/ui/built_dialog.h"
#include "session/ui/color_control.h"
#include "session/ui/filter_control.h"
#include "session/ui/session_editor_ui.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace telvora;
using dialogs::Notify;
using session::ui::ColorControl;
using session::ui::FilterControl;

namespace {

// Keeps every notification in the order it arrives, so a test can check both which notifications
// came and how many.
struct Recorder : dialogs::DialogProcedure {
    std::vector<std::pair<int, Notify>> seen;
    void command(dialogs::DialogItems&, int id, Notify what) override {
        seen.emplace_back(id, what);
    }
};

// The builder treats each FRAME control's text as a class name. capfilt, termfilt and color become
// the custom controls, while "lamp" is an unknown class. The "After" button gives the focus
// somewhere to go once tabbing leaves a filter.
const char* kText = "DIALOGBOX 0, 0, 300, 220, 4, \"Controls\"\r\n"
                    "LTEXT 4, 4, 280, 110, \"capfilt\", ID 144, FRAME\r\n"
                    "LTEXT 4, 118, 280, 60, \"termfilt\", ID 473, FRAME\r\n"
                    "LTEXT 4, 182, 200, 18, \"color\", ID 572, FRAME\r\n"
                    "LTEXT 210, 182, 20, 18, \"lamp\", ID 600, FRAME\r\n"
                    "PUSHBUTTON 240, 182, 50, 14, \"After\", ID 601\r\n"
                    "DEND\r\n";

class Controls : public ::testing::Test {
protected:
    // Controls are registered before the dialog is built. The test waits until the window is
    // exposed, because the mouse and key events need a shown widget. Each cast gives null when the
    // builder made some other widget, and every test checks for that first.
    void SetUp() override {
        session::ui::RegisterSessionControls();
        const auto read = dialogs::readDialogText(kText);
        ASSERT_TRUE(read.ok());
        dialog =
            std::make_unique<dialogs::BuiltDialog>(dialogs::designTemplate(read.design), &proc);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        capture = dynamic_cast<FilterControl*>(dialog->widget(144));
        display = dynamic_cast<FilterControl*>(dialog->widget(473));
        color = dynamic_cast<ColorControl*>(dialog->widget(572));
    }
    QPoint centre(FilterControl* f, int cell) { return f->boxRect(cell).center(); }

    Recorder proc;
    std::unique_ptr<dialogs::BuiltDialog> dialog;
    FilterControl* capture = nullptr;
    FilterControl* display = nullptr;
    ColorControl* color = nullptr;
};

} // namespace

// A filter's value travels as text, one '0' or '1' per cell. A string of the wrong length, such as
// the three characters below, is refused and the old value is kept.
TEST_F(Controls, TheBuilderMakesThemFromTheirClassNames) {
    ASSERT_TRUE(capture && display && color);
    EXPECT_EQ(capture->grid().cellCount(), 34);
    EXPECT_EQ(display->grid().cellCount(), 32);
    // An unknown class stays a plain frame.
    EXPECT_EQ(dialog->widget(600)->metaObject()->className(), std::string("QFrame"));
    // Their values go through the dialog's items.
    dialog->setText(144, std::string(13, '0') + "1" + std::string(20, '0'));
    EXPECT_TRUE(capture->grid().checked(13));
    dialog->setText(144, "101"); // the wrong length is refused
    EXPECT_EQ(dialog->text(144), std::string(13, '0') + "1" + std::string(20, '0'));
}

TEST_F(Controls, FilterCellsTogglePressThenReleaseOnTheSameCell) {
    ASSERT_TRUE(capture && display);
    // The press is always on the cell named in the case. A releaseOn of -1 means releasing on the
    // control's bottom-right pixel, which these cases take to be outside every cell.
    struct Case {
        const char* what;
        int pressOn, releaseOn;
        bool toggles;
    };
    const Case cases[] = {
        {"press and release on ^M", 13, 13, true},
        {"release on another cell", 13, 14, false},
        {"release outside every cell", 13, -1, false},
        {"Bit Eight", 32, 32, true},
        {"ANSI escapes", 33, 33, true},
    };
    for (const auto& c : cases) {
        const std::string before = dialog->text(144);
        proc.seen.clear();
        QTest::mousePress(capture, Qt::LeftButton, {}, centre(capture, c.pressOn));
        EXPECT_TRUE(capture->grid().pressed(c.pressOn)) << c.what;
        const QPoint off(capture->width() - 1, capture->height() - 1);
        QTest::mouseRelease(capture, Qt::LeftButton, {},
                            c.releaseOn < 0 ? off : centre(capture, c.releaseOn));
        const std::string after = dialog->text(144);
        // A toggle flips only the pressed cell's character and sends exactly one Clicked for 144.
        // A release that toggles nothing sends no notification at all.
        EXPECT_EQ(before != after, c.toggles) << c.what;
        if (c.toggles) {
            EXPECT_EQ(after[c.pressOn], before[c.pressOn] == '1' ? '0' : '1') << c.what;
            EXPECT_EQ(proc.seen, (std::vector<std::pair<int, Notify>>{{144, Notify::Clicked}}));
        } else {
            EXPECT_TRUE(proc.seen.empty()) << c.what;
        }
    }
}

// Tab focus lands on cell 0, and seven Tabs reach cell 7. The space press leaves the value alone,
// and the release sets it. Then 24 more Tabs reach cell 31, and the 25th moves the focus out of
// the control.
TEST_F(Controls, FilterKeysTabThroughCellsAndSpaceToggles) {
    ASSERT_TRUE(display);
    display->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->hasFocus(); }));
    EXPECT_EQ(display->grid().focused(), 0);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(display, Qt::Key_Tab);
    EXPECT_EQ(display->grid().focused(), 7);
    QTest::keyPress(display, Qt::Key_Space);
    EXPECT_EQ(dialog->text(473)[7], '0'); // only the release toggles
    QTest::keyRelease(display, Qt::Key_Space);
    EXPECT_EQ(dialog->text(473)[7], '1');
    // Past the last cell the focus leaves the control.
    for (int i = 7; i < 32; ++i)
        QTest::keyClick(display, Qt::Key_Tab);
    EXPECT_FALSE(display->hasFocus());
}

// Each arrow moves the selection by one and wraps at either end: Right and Down go forward, Left
// goes back. Each key sends one SelectionChanged, and the list itself is not changed.
TEST_F(Controls, ColourArrowsWrapAndTheMouseChoosesOnRelease) {
    ASSERT_TRUE(color);
    dialog->setListItems(572, {"#000000", "#ffffff"});
    dialog->setSelection(572, 1);
    color->setFocus();
    struct Step {
        Qt::Key key;
        int selected;
    };
    for (const auto& s : {Step{Qt::Key_Right, 0}, Step{Qt::Key_Left, 1}, Step{Qt::Key_Left, 0},
                          Step{Qt::Key_Down, 1}}) {
        proc.seen.clear();
        QTest::keyClick(color, s.key);
        EXPECT_EQ(dialog->selection(572), s.selected);
        EXPECT_EQ(proc.seen,
                  (std::vector<std::pair<int, Notify>>{{572, Notify::SelectionChanged}}));
    }
    EXPECT_EQ(dialog->listItems(572), (std::vector<std::string>{"#000000", "#ffffff"}));
    // Pressed on cell 0, released on cell 1: nothing changes.
    proc.seen.clear();
    // The cell under the press is held in pressed(). Only a release on that same cell selects it
    // and sends one SelectionChanged.
    QTest::mousePress(color, Qt::LeftButton, {}, color->cellRect(0).center());
    EXPECT_EQ(color->pressed(), 0);
    QTest::mouseRelease(color, Qt::LeftButton, {}, color->cellRect(1).center());
    EXPECT_EQ(dialog->selection(572), 1);
    EXPECT_TRUE(proc.seen.empty());
    QTest::mousePress(color, Qt::LeftButton, {}, color->cellRect(0).center());
    QTest::mouseRelease(color, Qt::LeftButton, {}, color->cellRect(0).center());
    EXPECT_EQ(dialog->selection(572), 0);
    EXPECT_EQ(proc.seen, (std::vector<std::pair<int, Notify>>{{572, Notify::SelectionChanged}}));
}

// At the desktop's font and a larger one, every cell with its label lies inside the
// control the template gives it, and the colour cells share the control's width.
class ControlsFit : public testing::TestWithParam<double> {};

// The application font is scaled by 1.0 and by 1.5, and the DISPLAY template is built at each
// size. Every filter cell has to fit inside its control. With eight colours, the last cell's right
// edge has to be the control's right edge, so the cells use the full width.
TEST_P(ControlsFit, EveryCellLiesInsideItsControl) {
    const QFont saved = QApplication::font();
    QFont f = saved;
    f.setPointSizeF(f.pointSizeF() * GetParam());
    QApplication::setFont(f);
    session::ui::RegisterSessionControls();
    Recorder proc;
    dialogs::BuiltDialog d(*dialogs::builtInDialog("DISPLAY"), &proc);
    for (int id : {144, 473}) {
        auto* filter = dynamic_cast<FilterControl*>(d.widget(id));
        ASSERT_TRUE(filter) << id;
        for (int c = 0; c < filter->grid().cellCount(); ++c)
            EXPECT_TRUE(filter->rect().contains(filter->cellRect(c)))
                << id << " cell " << c << " at " << f.toString().toStdString();
    }
    auto* color = dynamic_cast<ColorControl*>(d.widget(572));
    ASSERT_TRUE(color);
    d.setListItems(572, std::vector<std::string>(8, "#ff0000"));
    EXPECT_EQ(color->cellRect(7).right(), color->rect().right());
    QApplication::setFont(saved);
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, ControlsFit, testing::Values(1.0, 1.5),
                         [](const auto& info) { return info.param == 1.0 ? "Default" : "Larger"; });
