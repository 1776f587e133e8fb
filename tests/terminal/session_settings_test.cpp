// Terminal settings from a session record: a field out of range means what the session
// layer's range checks say (the field's default), the same as everywhere else.
#include "terminal/session_settings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace telvora;
using namespace telvora::terminal;

// Each case starts from a default SessionRecord, lets its setter change only the fields under
// test, and checks one property of what terminalSettingsFor makes of it; a failing case is
// reported by its name, so a broken range check points at the field.
TEST(SessionSettings, FieldsOutOfRangeGiveTheFieldsDefault) {
    // One row of the table: the label printed on failure, the change made to the record, and the
    // predicate the resulting settings must meet.
    struct Case {
        const char* name;
        std::function<void(session::SessionRecord&)> set;
        std::function<bool(const TerminalSettings&)> check;
    } cases[] = {
        {"emulation 9: Ansi-BBS", [](auto& r) { r.emulation = 9; },
         [](auto& s) { return s.emulation == Emulation::AnsiBbs; }},
        {"emulation 4: VT-102", [](auto& r) { r.emulation = 4; },
         [](auto& s) { return s.emulation == Emulation::Vt102; }},
        {"scroll pages 7: the default 1", [](auto& r) { r.scrollPages = 7; },
         [](auto& s) { return s.scrollPages == 1; }},
        {"scroll pages 3 kept", [](auto& r) { r.scrollPages = 3; },
         [](auto& s) { return s.scrollPages == 3; }},
        {"tab width 0: 8", [](auto& r) { r.tabWidth = 0; },
         [](auto& s) { return s.tabWidth == 8; }},
        {"tab width 500: 8", [](auto& r) { r.tabWidth = 500; },
         [](auto& s) { return s.tabWidth == 8; }},
        {"tab width 20 kept", [](auto& r) { r.tabWidth = 20; },
         [](auto& s) { return s.tabWidth == 20; }},
        // portIndex out of range opens COM4: its byte size is the one that counts.
        {"port -1: COM4's 7 bits",
         [](auto& r) {
             // An index of -1 lies outside the port table, and the case expects the fourth entry's
             // byte size of 7 to be the one that sets noGraphicChars.
             r.portIndex = -1;
             r.portSettings[3].byteSize = 7;
         },
         [](auto& s) { return s.noGraphicChars; }},
        {"port -1: not COM1's 7 bits",
         [](auto& r) {
             // The counterpart: with the same out-of-range index, a 7-bit first entry must leave
             // noGraphicChars off.
             r.portIndex = -1;
             r.portSettings[0].byteSize = 7;
         },
         [](auto& s) { return !s.noGraphicChars; }},
        {"colour 40: the standard choice", [](auto& r) { r.colorChar = 40; },
         [](auto& s) { return s.colors.character == 15 && s.colors.bold == 11; }},
        {"colours saved for 256: the standard choice",
         [](auto& r) {
             // With savedColorCount 0, the stored character colour 3 and blink colour 5 are
             // expected to be dropped for the standard choice, which gives 15 and 12.
             r.savedColorCount = 0;
             r.colorChar = 3;
             r.colorBlink = 5;
         },
         [](auto& s) { return s.colors.character == 15 && s.colors.blink == 12; }},
        {"colours saved for 16 kept",
         [](auto& r) {
             // savedColorCount keeps its default here, and under that default the stored colours 3
             // and 1 are expected to come through unchanged.
             r.colorChar = 3;
             r.colorScreen = 1;
         },
         [](auto& s) { return s.colors.character == 3 && s.colors.screen == 1; }},
        {"iCE colours from its flag bit",
         [](auto& r) { r.termFlags = session::kIceColors | session::kLocalEcho; },
         [](auto& s) { return s.colors.iceColors && !s.nondestructiveBackspace; }},
        {"no iCE colours without it", [](auto& r) { r.termFlags = 3; },
         [](auto& s) { return !s.colors.iceColors && s.nondestructiveBackspace && !s.utf8; }},
        {"UTF-8 from its flag bit, active for VT-102",
         [](auto& r) {
             // Emulation 4 is VT-102, as the second case shows, so the UTF-8 flag must be both
             // stored and active.
             r.termFlags = session::kUtf8;
             r.emulation = 4;
         },
         [](auto& s) { return s.utf8 && s.utf8Active() && !s.colors.iceColors; }},
        {"UTF-8 set but inactive for Ansi",
         [](auto& r) {
             // Emulation 0 keeps the flag in utf8 while utf8Active() reports false.
             r.termFlags = session::kUtf8;
             r.emulation = 0;
         },
         [](auto& s) { return s.utf8 && !s.utf8Active(); }},
    };
    // A new record for each case keeps one case's changes out of the next.
    for (const Case& c : cases) {
        session::SessionRecord r;
        c.set(r);
        EXPECT_TRUE(c.check(terminalSettingsFor(r))) << c.name;
    }
}
