// Qt key events to the terminal's keys: keypad keys by Qt's keypad modifier, control
// bytes for Ctrl, and no character for keys that send their slot.
#include "terminal/keys/ui/qt_key_event.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace telvora::terminal::keys {
namespace {

// One table row: a Qt key, modifiers and text go in; the expected Key, character byte and Shift
// and Ctrl flags come out. shift and ctrl default to false, so most rows leave them off. name
// becomes the test's name through the lambda at the end of the instantiation.
struct Case {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    const char* text;
    Key key;
    std::optional<std::uint8_t> character;
    bool shift = false;
    bool ctrl = false;
};

class FromQt : public testing::TestWithParam<Case> {};

TEST_P(FromQt, Maps) {
    const auto& c = GetParam();
    // The text is decoded as UTF-8, so the multi-byte rows arrive as one character.
    QKeyEvent qt(QEvent::KeyPress, c.qtKey, c.mods, QString::fromUtf8(c.text));
    auto e = keyEventFromQt(qt);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.character, c.character);
    EXPECT_EQ(e.shift, c.shift);
    EXPECT_EQ(e.ctrl, c.ctrl);
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kPad = Qt::KeypadModifier;
// The same Qt::Key_5 becomes Keypad5 only with the keypad modifier. Delete's "\x7f" text is
// dropped because the key sends its slot. Ctrl gives letter minus 64, so Ctrl+A is 1, Ctrl+[ is
// 0x1b and Ctrl+@ is 0. Alt+letter gives no character. é (U+00E9) becomes 0xe9, the euro sign
// becomes 0x80, and an arrow has no byte. Backtab comes out as Tab with Shift.
INSTANTIATE_TEST_SUITE_P(
    Table, FromQt,
    testing::Values(
        Case{"Keypad5", Qt::Key_5, kPad, "5", Key::Keypad5, '5'},
        Case{"Digit5", Qt::Key_5, kNone, "5", Key::Other, '5'},
        Case{"KeypadStar", Qt::Key_Asterisk, kPad, "*", Key::KeypadStar, '*'},
        Case{"KeypadEnter", Qt::Key_Enter, kPad, "\r", Key::KeypadEnter, '\r'},
        Case{"Return", Qt::Key_Return, kNone, "\r", Key::Enter, '\r'},
        Case{"KeypadHomeWithoutNumLock", Qt::Key_Home, kPad, "", Key::Home, std::nullopt},
        Case{"DeleteTypesNothing", Qt::Key_Delete, kNone, "\x7f", Key::Delete, std::nullopt},
        Case{"ShiftF5", Qt::Key_F5, Qt::ShiftModifier, "", Key::F5, std::nullopt, true},
        Case{"CtrlF1", Qt::Key_F1, Qt::ControlModifier, "", Key::F1, std::nullopt, false, true},
        Case{"CtrlA", Qt::Key_A, Qt::ControlModifier, "a", Key::Other, 1, false, true},
        Case{"CtrlAt", Qt::Key_At, Qt::ControlModifier, "", Key::Other, 0, false, true},
        Case{"CtrlBracket", Qt::Key_BracketLeft, Qt::ControlModifier, "", Key::Other, 0x1b, false,
             true},
        Case{"CtrlBackspace", Qt::Key_Backspace, Qt::ControlModifier, "", Key::Backspace, 0x7f,
             false, true},
        Case{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", Key::Tab, '\t', true},
        Case{"AltLetterBelongsToTheMenu", Qt::Key_F, Qt::AltModifier, "f", Key::Other,
             std::nullopt},
        Case{"Latin1", Qt::Key_Eacute, kNone, "\xc3\xa9", Key::Other, 0xe9},
        Case{"Euro", Qt::Key_unknown, kNone, "\xe2\x82\xac", Key::Other, 0x80},
        Case{"NoWindows1252", Qt::Key_unknown, kNone, "\xe2\x86\x92", Key::Other, std::nullopt},
        Case{"Pause", Qt::Key_Pause, Qt::ControlModifier | Qt::ShiftModifier, "", Key::Break,
             std::nullopt, true, true},
        Case{"ShiftAlone", Qt::Key_Shift, Qt::ShiftModifier, "", Key::Other, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A release never carries a character, even when Qt gives it text.
TEST(FromQt, AReleaseTypesNothing) {
    QKeyEvent qt(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(keyEventFromQt(qt).character, std::nullopt);
}

} // namespace
} // namespace telvora::terminal::keys
