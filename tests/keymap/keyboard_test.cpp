// Keys (with Shift/Ctrl and the terminal's modes) to the bytes sent, for every built-in
// map and for a loaded .kbd, and the other things keys do.
#include "terminal/keys/default_maps.h"
#include "terminal/keys/kbd_file.h"
#include "terminal/keys/keyboard.h"

#include <gtest/gtest.h>

namespace telvora::terminal::keys {
namespace {

// The character a key types, as the window's key mapping gives it.
std::optional<std::uint8_t> typedBy(Key k, bool ctrl) {
    // Gives the character the window would type for the key, if any. Ctrl turns Backspace into
    // DEL; function and cursor keys type nothing.
    switch (k) {
    case Key::Enter:
    case Key::KeypadEnter: return '\r';
    case Key::Tab: return '\t';
    case Key::Backspace: return ctrl ? 0x7f : '\b';
    case Key::Escape: return 0x1b;
    case Key::KeypadStar: return '*';
    case Key::KeypadPlus: return '+';
    case Key::KeypadMinus: return '-';
    case Key::KeypadPeriod: return '.';
    case Key::KeypadSlash: return '/';
    default:
        // Keypad digits are found by their distance from Keypad0, so those Key values must be
        // consecutive.
        if (k >= Key::Keypad0 && k <= Key::Keypad9)
            return static_cast<std::uint8_t>(
                '0' + (static_cast<int>(k) - static_cast<int>(Key::Keypad0)));
        return std::nullopt;
    }
}

// Each letter in mods may appear anywhere: "CS" means both Ctrl and Shift.
KeyEvent event(Key k, std::string_view mods = "") {
    KeyEvent e;
    e.key = k;
    e.shift = mods.find('S') != std::string_view::npos;
    e.ctrl = mods.find('C') != std::string_view::npos;
    e.character = typedBy(k, e.ctrl);
    return e;
}

KeyContext onlineContext() {
    KeyContext c;
    c.online = true;
    return c;
}

struct Case {
    const char* name;
    BuiltInMap map;
    Key key;
    const char* mods;  // "S" Shift, "C" Ctrl
    const char* modes; // "K" keypad application, "A" cursor keys application
    std::string sent;
};

class KeysSend : public testing::TestWithParam<Case> {};

// A new Keyboard per row, so no latch or break state carries over between rows.
TEST_P(KeysSend, TheMappedBytes) {
    const auto& c = GetParam();
    Keyboard keyboard;
    keyboard.setMap(builtInMap(c.map));
    KeyContext context;
    context.online = true;
    context.keypadApplication = std::string_view(c.modes).find('K') != std::string_view::npos;
    context.cursorKeysApplication = std::string_view(c.modes).find('A') != std::string_view::npos;
    EXPECT_EQ(keyboard.press(event(c.key, c.mods), context).send, c.sent);
}

using B = BuiltInMap;
using K = Key;
// Rows to note: the map is ignored in cursor-keys application mode, even for None; Keypad5 sends
// its digit unless the keypad is in application mode; a keypad key with a character is sent once,
// not as both map string and character; Shift+Esc sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysSend,
    testing::Values(Case{"Vt102F2IsPf2", B::Vt102, K::F2, "", "", "\x1bOQ"},
                    Case{"Vt102F1IsF10", B::Vt102, K::F1, "", "", "\x1bOP"},
                    Case{"Vt102F5Empty", B::Vt102, K::F5, "", "", ""},
                    Case{"AnsiShiftF5", B::Ansi, K::F5, "S", "", "\x1bOv"},
                    Case{"AnsiF12", B::Ansi, K::F12, "", "", "\x1bOP"},
                    Case{"AnsiCtrlF2Empty", B::Ansi, K::F2, "C", "", ""},
                    Case{"Vt52CtrlF1IsCtrlF10", B::Vt52, K::F1, "C", "", "\x1b?P"},
                    Case{"Vt52ShiftF10", B::Vt52, K::F10, "S", "", "\x1bR"},
                    Case{"NoneF1NotMapped", B::None, K::F1, "", "", ""},
                    Case{"AnsiHome", B::Ansi, K::Home, "", "", "\x1b[H"},
                    Case{"AnsiCtrlPgDn", B::Ansi, K::PageDown, "C", "", "\x1b[H\x1b[2J"},
                    Case{"AnsiPgUpEmpty", B::Ansi, K::PageUp, "", "", ""},
                    Case{"Vt52CtrlEnd", B::Vt52, K::End, "C", "", "\x1bJ"},
                    Case{"VidtexUp", B::Vidtex, K::Up, "", "",
                         "\x1b"
                         "A"},
                    Case{"AnsiLeft", B::Ansi, K::Left, "", "", "\x1b[D"},
                    Case{"AnsiCtrlLeftNothing", B::Ansi, K::Left, "C", "", ""},
                    Case{"CursorKeysApplication", B::Ansi, K::Down, "", "A", "\x1bOB"},
                    Case{"CursorKeysApplicationIgnoresMap", B::None, K::Up, "", "A", "\x1bOA"},
                    Case{"Insert", B::Ansi, K::Insert, "", "", ""},
                    Case{"DeleteIsDel", B::Vt52, K::Delete, "", "", "\x7f"},
                    Case{"Keypad5Numeric", B::Vt102, K::Keypad5, "", "", "5"},
                    Case{"Keypad5Application", B::Vt102, K::Keypad5, "", "K", "\x1bOu"},
                    Case{"KeypadStarOnce", B::Ansi, K::KeypadStar, "", "", "*"},
                    Case{"Vt102KeypadMinus", B::Vt102, K::KeypadMinus, "", "", "\x1bOm"},
                    Case{"Vt102KeypadEnterIsEnter", B::Vt102, K::KeypadEnter, "", "", "\r"},
                    Case{"EnterTabBackspace", B::Ansi, K::Backspace, "", "", "\b"},
                    Case{"CtrlBackspaceIsDel", B::Ansi, K::Backspace, "C", "", "\x7f"},
                    Case{"NoneBuiltInKeepsTab", B::None, K::Tab, "", "", "\t"},
                    Case{"EscapeAsTyped", B::Ansi, K::Escape, "", "", "\x1b"},
                    Case{"ShiftEscapeReleasesXoffOnly", B::Ansi, K::Escape, "S", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty map still lets characters through, including NUL and bytes above 127, each as one byte.
TEST(Keyboard, OrdinaryCharactersGoOutAsTyped) {
    Keyboard keyboard;
    keyboard.setMap(KeyMap{});
    auto online = onlineContext();
    for (std::uint8_t c : {std::uint8_t{'a'}, std::uint8_t{0}, std::uint8_t{0xe9}}) {
        KeyEvent e;
        e.character = c;
        EXPECT_EQ(keyboard.press(e, online).send, std::string(1, static_cast<char>(c)));
    }
}

// In a UTF-8 session the key's Unicode value is encoded (é becomes C3 A9, and the 0x80 byte's €
// becomes E2 82 AC); otherwise the single byte goes out, or nothing when there is none. A Unicode
// value of 0 falls back to the byte.
TEST(Keyboard, AUtf8SessionSendsCharactersBeyondAsciiAsUtf8) {
    Keyboard keyboard;
    keyboard.setMap(KeyMap{});
    struct Case {
        std::optional<std::uint8_t> character; // the Windows-1252 byte, if the key has one
        char32_t unicode;
        bool utf8;
        std::string sent;
    };
    const Case cases[] = {
        {0xe9, U'é', true, "\xc3\xa9"},
        {0xe9, U'é', false, "\xe9"},
        {0x80, U'€', true, "\xe2\x82\xac"},
        {std::nullopt, U'ж', true, "\xd0\xb6"}, // no Windows-1252 byte: sent all the same
        {std::nullopt, U'ж', false, ""},
        {std::nullopt, U'😀', true, "\xf0\x9f\x98\x80"},
        {'a', 0, true, "a"},
    };
    for (const Case& c : cases) {
        KeyEvent e;
        e.character = c.character;
        e.unicode = c.unicode;
        auto context = onlineContext();
        context.utf8 = c.utf8;
        EXPECT_EQ(keyboard.press(e, context).send, c.sent)
            << static_cast<std::uint32_t>(c.unicode) << " utf8 " << c.utf8;
    }
}

// A default KeyContext is offline. Home asks for the top, Ctrl+Right scrolls a column, and plain
// Right does nothing.
TEST(Keyboard, OfflineKeysSendNothingButStillScroll) {
    Keyboard keyboard;
    keyboard.setMap(builtInMap(BuiltInMap::Ansi));
    KeyContext offline;
    auto r = keyboard.press(event(Key::Home), offline);
    EXPECT_EQ(r.send, "");
    EXPECT_EQ(r.scroll, Scroll::Top);
    EXPECT_EQ(r.typed, std::nullopt);
    EXPECT_EQ(keyboard.press(event(Key::Right, "C"), offline).scroll, Scroll::ColumnRight);
    EXPECT_EQ(keyboard.press(event(Key::Right), offline).scroll, Scroll::None);
}

// An entry marked true holds a macro name run on release, while false holds text to send; index 3
// is F5 and 8 + 0 is Ctrl+F2, as the comments say.
struct SessionKeys : testing::Test {
    SessionKeys() {
        keys[3] = {false, "ls^M"};     // F5
        keys[8 + 0] = {true, "X.TMC"}; // Ctrl+F2
        context.online = true;
        context.functionKeys = &keys;
        keyboard.setMap(builtInMap(BuiltInMap::Ansi));
    }
    FunctionKeys keys;
    KeyContext context;
    Keyboard keyboard;
};

// A defined key sends nothing on press and gives its text on release. Shift+F5 has no entry, so it
// falls through to map slot 24.
TEST_F(SessionKeys, ADefinedKeyTakesPrecedenceAndGoesOutOnRelease) {
    auto down = keyboard.press(event(Key::F5), context);
    EXPECT_EQ(down.send, "");
    EXPECT_EQ(down.buttonDown, 3);
    auto up = keyboard.release(event(Key::F5), context);
    EXPECT_EQ(up.buttonUp, 3);
    EXPECT_EQ(up.functionKeyText, "ls^M"); // the sender expands the control notation
    EXPECT_EQ(keyboard.press(event(Key::F5, "S"), context).send, "\x1bOv"); // slot 24
    EXPECT_EQ(keyboard.release(event(Key::F5, "S"), context).functionKeyText, "");
}

// A macro entry yields only the macro name on release, never text.
TEST_F(SessionKeys, AMacroKeyRunsItsMacro) {
    EXPECT_EQ(keyboard.press(event(Key::F2, "C"), context).send, "");
    auto up = keyboard.release(event(Key::F2, "C"), context);
    EXPECT_EQ(up.macroToRun, "X.TMC");
    EXPECT_EQ(up.functionKeyText, "");
}

// F2 without Ctrl has no entry, so the Ansi map's string is sent and nothing is run on release.
TEST_F(SessionKeys, UndefinedKeysUseTheMapAndRunNothing) {
    EXPECT_EQ(keyboard.press(event(Key::F2), context).send, "\x1bOQ");
    auto up = keyboard.release(event(Key::F2), context);
    EXPECT_EQ(up.functionKeyText, "");
    EXPECT_EQ(up.macroToRun, "");
}

// The button stays latched from the first press: neither the auto-repeat nor another key's press
// reports a button. Releasing F6 clears the latch, even though F5 itself was never released.
TEST_F(SessionKeys, TheBarButtonIsPressedOnceWhileTheKeyRepeats) {
    EXPECT_EQ(keyboard.press(event(Key::F5), context).buttonDown, 3);
    auto repeat = event(Key::F5);
    repeat.autoRepeat = true;
    EXPECT_EQ(keyboard.press(repeat, context).buttonDown, -1);
    EXPECT_EQ(keyboard.press(event(Key::F6), context).buttonDown, -1); // latched
    keyboard.release(event(Key::F6), context);
    EXPECT_EQ(keyboard.press(event(Key::F5), context).buttonDown, 3);
}

// Offline, the text entry is dropped but the macro is still run.
TEST_F(SessionKeys, OfflineATextKeyIsNotSentButAMacroStillRuns) {
    context.online = false;
    EXPECT_EQ(keyboard.release(event(Key::F5), context).functionKeyText, "");
    EXPECT_EQ(keyboard.release(event(Key::F2, "C"), context).macroToRun, "X.TMC");
}

// F1 opens help unless the session is online and the map has a string for F10; offline it always
// opens help.
TEST(Keyboard, F1OpensHelpUnlessItStandsForF10Online) {
    Keyboard keyboard;
    auto online = onlineContext();
    keyboard.setMap(builtInMap(BuiltInMap::None));
    EXPECT_FALSE(keyboard.f10Mapped());
    EXPECT_TRUE(keyboard.release(event(Key::F1), online).openHelp);
    keyboard.setMap(builtInMap(BuiltInMap::Vt102));
    EXPECT_TRUE(keyboard.f10Mapped());
    EXPECT_FALSE(keyboard.release(event(Key::F1), online).openHelp);
    EXPECT_TRUE(keyboard.release(event(Key::F1), KeyContext{}).openHelp);
}

// Ctrl alone does not start a break. A second Ctrl+Shift+Break press while it is held gives no new
// Start, and releasing Break itself does not end it; the next release of any other key does.
TEST(Keyboard, CtrlShiftBreakHoldsTheBreakUntilAnotherKeyIsReleased) {
    Keyboard keyboard;
    auto online = onlineContext();
    EXPECT_EQ(keyboard.press(event(Key::Break, "C"), online).lineBreak, LineBreak::None);
    EXPECT_EQ(keyboard.press(event(Key::Break, "CS"), online).lineBreak, LineBreak::Start);
    EXPECT_EQ(keyboard.press(event(Key::Break, "CS"), online).lineBreak, LineBreak::None);
    EXPECT_EQ(keyboard.release(event(Key::Break, "CS"), online).lineBreak, LineBreak::None);
    EXPECT_TRUE(keyboard.breakActive());
    EXPECT_EQ(keyboard.release(event(Key::Other, "C"), online).lineBreak, LineBreak::End);
    EXPECT_FALSE(keyboard.breakActive());
}

// When takeKey returns true the character is swallowed; when it returns false the character goes
// out as usual.
TEST(Keyboard, AWaitingMacroTakesTheCharacter) {
    Keyboard keyboard;
    auto online = onlineContext();
    online.takeKey = [](std::uint8_t c) { return c == 'y'; };
    KeyEvent y;
    y.character = 'y';
    EXPECT_EQ(keyboard.press(y, online).send, "");
    KeyEvent n;
    n.character = 'n';
    EXPECT_EQ(keyboard.press(n, online).send, "n");
}

// With help pending, Esc is not sent to the host.
TEST(Keyboard, EscapeIsHeldBackWhileHelpIsAskedFor) {
    Keyboard keyboard;
    auto online = onlineContext();
    online.helpPending = true;
    EXPECT_EQ(keyboard.press(event(Key::Escape), online).send, "");
}

// A map of kind None, as the remapper makes it: no key sends anything through the map,
// not even Enter; keys that type ordinary characters still do.
TEST(LoadedMap, AnAllZeroFileSendsNothingForAnyMappedKey) {
    // An all-zero file decodes to a map with every slot empty.
    std::vector<std::uint8_t> zeros(680, 0);
    Keyboard keyboard;
    keyboard.setMap(*decodeKbd(zeros));
    auto online = onlineContext();
    online.keypadApplication = true;
    // Walks every Key from F1 to Escape with no modifier, Shift and Ctrl, so those values must be
    // consecutive. The keypad is in application mode so that keypad keys go through the map rather
    // than sending their digits.
    for (int k = static_cast<int>(Key::F1); k <= static_cast<int>(Key::Escape); ++k)
        for (auto mods : {"", "S", "C"}) {
            if (static_cast<Key>(k) == Key::Escape ||
                (static_cast<Key>(k) == Key::Backspace && *mods == 'C'))
                continue; // ESC and Ctrl+Backspace's DEL are characters, not slots
            EXPECT_EQ(keyboard.press(event(static_cast<Key>(k), mods), online).send, "")
                << k << mods;
        }
}

// Each string is copied to byte slot * 10 of an all-zero file: 430, 170 and 400.
TEST(LoadedMap, ItsSlotsReplaceTheBuiltInStrings) {
    std::vector<std::uint8_t> bytes(680, 0);
    const std::string f2 = "hello";         // slot 43, F2
    const std::string enter = "\r\n";       // slot 17, Enter
    const std::string ctrlF10 = "\x1b[21^"; // slot 40, Ctrl+F10 (and Ctrl+F1)
    std::copy(f2.begin(), f2.end(), bytes.begin() + 430);
    std::copy(enter.begin(), enter.end(), bytes.begin() + 170);
    std::copy(ctrlF10.begin(), ctrlF10.end(), bytes.begin() + 400);
    Keyboard keyboard;
    keyboard.setMap(*decodeKbd(bytes));
    auto online = onlineContext();
    EXPECT_EQ(keyboard.press(event(Key::F2), online).send, "hello");
    EXPECT_EQ(keyboard.press(event(Key::Enter), online).send, "\r\n");
    // Ctrl+F1 reads the same slot 40 as Ctrl+F10.
    EXPECT_EQ(keyboard.press(event(Key::F1, "C"), online).send, "\x1b[21^");
    // F3's slot is empty in the loaded map, and no built-in string fills in for it.
    EXPECT_EQ(keyboard.press(event(Key::F3), online).send, "");
}

} // namespace
} // namespace telvora::terminal::keys
