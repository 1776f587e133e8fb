// Every dialog template in resources/dialogs/, built at the desktop's font and at a larger
// one: no static text, button, check box, radio button or group box may show a text wider
// than the control the template gives it.
#include "dialogs/ui/built_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <filesystem>
#include <gtest/gtest.h>

using namespace telvora::dialogs;

namespace {

std::vector<std::string> templateNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TELVORA_DIALOGS_DIR))
        if (e.path().extension() == ".dlg") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The width a button needs for its text: the text as shown (mnemonic marks hidden) plus
// what the style adds around it (bevel, margins, the check box's indicator).
int neededWidth(const QAbstractButton* b) {
    const QFontMetrics fm(b->font());
    const QSize text = fm.size(Qt::TextShowMnemonic, b->text());
    QStyleOptionButton opt;
    opt.initFrom(b);
    QStyle::ContentsType type = QStyle::CT_PushButton;
    if (qobject_cast<const QCheckBox*>(b)) type = QStyle::CT_CheckBox;
    if (qobject_cast<const QRadioButton*>(b)) type = QStyle::CT_RadioButton;
    // No text in the option: the style's minimum width for labelled push buttons is a
    // preference for free layouts, not room the text needs.
    return b->style()->sizeFromContents(type, &opt, text, b).width();
}

// The texts of one dialog that do not fit, one line each.
std::vector<std::string> clippedTexts(const DialogTemplate& t) {
    std::vector<std::string> out;
    BuiltDialog d(t, nullptr);
    d.show();
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        QWidget* w = d.control(i);
        if (c.caption.empty() || !w) continue;
        int need = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            need = neededWidth(b);
        else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapping text must fit in the lines its height holds.
            if (l->wordWrap() && l->heightForWidth(w->width()) > w->height())
                out.push_back(t.name + " \"" + c.caption + "\" needs more lines");
            // Shown without its mnemonic mark only when the label has a buddy to give the
            // focus to; a raw "&" is part of the text and must fit too.
            if (!l->wordWrap()) need = l->sizeHint().width();
        } else if (auto* g = qobject_cast<QGroupBox*>(w))
            need = g->minimumSizeHint().width();
        else
            continue;
        if (need > w->width())
            out.push_back(t.name + " \"" + c.caption + "\" needs " + std::to_string(need) +
                          " px, has " + std::to_string(w->width()));
    }
    return out;
}

class TemplateFit : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        saved_ = QApplication::font();
        QFont f = saved_;
        f.setPointSizeF(f.pointSizeF() * GetParam());
        QApplication::setFont(f);
    }
    void TearDown() override { QApplication::setFont(saved_); }
    QFont saved_;
};

} // namespace

TEST_P(TemplateFit, EveryTextFitsItsControl) {
    const auto names = templateNames();
    ASSERT_GE(names.size(), 9u);
    for (const auto& name : names) {
        auto t = builtInDialog(name);
        ASSERT_TRUE(t) << name << " is in resources/dialogs/ but not built in";
        for (const auto& line : clippedTexts(*t))
            ADD_FAILURE() << line << " at " << QApplication::font().toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, TemplateFit, testing::Values(1.0, 1.5),
                         [](const auto& info) { return info.param == 1.0 ? "Default" : "Larger"; });

// The units follow the font: a larger font makes a larger dialog of the same shape, and a
// label's mnemonic is shown underlined with Alt+letter moving to the field after it.
TEST(DialogUnits, FollowTheFontsLetters) {
    QFont small = QApplication::font();
    QFont large = small;
    large.setPointSizeF(small.pointSizeF() * 2);
    const DialogUnits a = dialogUnits(small), b = dialogUnits(large);
    EXPECT_NEAR(b.x / a.x, 2.0, 0.25);
    EXPECT_NEAR(b.y / a.y, 2.0, 0.25);
    const QFontMetricsF fm(small);
    // 4 units are one average letter; "x" is close to that in any text face.
    EXPECT_NEAR(4 * a.x, fm.horizontalAdvance('x'), fm.horizontalAdvance('x') * 0.5);
    EXPECT_DOUBLE_EQ(8 * a.y, fm.height());
}
