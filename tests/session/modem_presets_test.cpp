// The modem table: every model parsed from the string table, and the parse rules.
#include "base/string_table.h"
#include "session/modem_presets.h"

#include <gtest/gtest.h>

using namespace telvora::session;

// Name 0 is the "-Custom-" entry, and there is one name per model after it. So there are 22 names
// but only 21 presets, and model n is presets[n - 1].
TEST(ModemPresets, TheBuiltInTableHasEveryModelWithTwelveCodes) {
    const auto& t = BuiltInModemTable();
    ASSERT_EQ(t.names.size(), 22u);
    EXPECT_EQ(t.names[0], "-Custom-");
    EXPECT_EQ(t.names[5], "Hayes  300");
    EXPECT_EQ(t.names[7], "Hayes 2400");
    EXPECT_EQ(t.names[21], "VenTel HC-24");
    ASSERT_EQ(t.presets.size(), 21u);
    // Each model's text is read from string kModemPresetText + n, and every one must parse.
    for (int n = 1; n <= kModemModelCount; ++n)
        EXPECT_TRUE(ParseModemPreset(telvora::base::str(kModemPresetText + n))) << n;

    // For each listed model, all twelve result codes are checked. Command 0 is the init string and
    // command 8 is the dial prefix, and every model's command 9 is "^M".
    struct Row {
        int model;
        std::array<std::int16_t, 12> codes;
        const char* init;
        const char* dialPrefix;
    } rows[] = {
        {1, {0, 7, 4, 6, 1, 9, 5, 10, 0, 0, 0, 0}, "^MATE0V0X4Q0^M", "ATDT"},
        {5, {0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "^MATE0V0Q0^M", "ATDT"},
        {9, {0, 7, 4, 6, 1, 9, 5, 10, 0, 11, 12, 14}, "^MATE0V0X4Q0^M", "ATDT"},
        {11, {0, 8, 4, 7, 1, 0, 5, 9, 9, 0, 0, 0}, "^MATE0V0X1Q0&Q0^M", "ATDT"},
        {17, {0, 7, 4, 6, 1, 0, 5, 10, 16, 19, 17, 0}, "^MATE0V0X4Q0^M", "ATDT"},
        {18, {0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "^MATE0V0Q0^M", "ATDT"},
        {19, {0, 7, 4, 6, 0, 0, 5, 10, 23, 0, 0, 0}, "^MATE0V0\\V0X4Q0^M", "ATDT"},
    };
    for (const auto& row : rows) {
        const auto& p = t.presets[row.model - 1];
        EXPECT_EQ(p.resultCodes, row.codes) << row.model;
        EXPECT_EQ(p.commands[0], row.init) << row.model;
        EXPECT_EQ(p.commands[8], row.dialPrefix) << row.model;
        EXPECT_EQ(p.commands[9], "^M") << row.model;
    }
    // Model 3 has an empty command 1, and model 16 has the only non-empty command 6 checked here.
    EXPECT_EQ(t.presets[2].commands[1], "");
    EXPECT_EQ(t.presets[15].commands[6], "AT&A1^M");
}

// A result code is its leading decimal digits, clamped to 32767. Text that does not start with a
// digit, or is empty, gives 0.
TEST(ModemPresets, ParseRules) {
    EXPECT_EQ(ParseResultCode(""), 0);
    EXPECT_EQ(ParseResultCode("9R"), 9);
    EXPECT_EQ(ParseResultCode("R9"), 0);
    EXPECT_EQ(ParseResultCode("23"), 23);
    EXPECT_EQ(ParseResultCode("999999"), 32767);

    // A preset is ten commands followed by twelve result codes. Eleven codes are refused and
    // thirteen are refused. An empty twelfth code is accepted, and so is one trailing comma after
    // the twelfth.
    const std::string ten = "a,b,c,d,e,f,g,h,i,j,";
    EXPECT_FALSE(ParseModemPreset(ten + "1,2,3,4,5,6,7,8,9,10,11"));    // eleven codes
    EXPECT_TRUE(ParseModemPreset(ten + "1,2,3,4,5,6,7,8,9,10,11,"));    // empty twelfth
    EXPECT_TRUE(ParseModemPreset(ten + "1,2,3,4,5,6,7,8,9,10,11,12,")); // spare comma
    EXPECT_FALSE(ParseModemPreset(ten + "1,2,3,4,5,6,7,8,9,10,11,12,13"));
    // Empty code fields parse as 0, and "9R" keeps only its leading 9.
    const auto p = ParseModemPreset(ten + ",9R,,,,,,,,,,77");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->commands[9], "j");
    EXPECT_EQ(p->resultCodes[1], 9);
    EXPECT_EQ(p->resultCodes[11], 77);
}

// Model 17's preset is written into a record and read back out, and it must compare equal.
TEST(ModemPresets, RecordFieldsRoundTrip) {
    SessionRecord r;
    const auto& hst = BuiltInModemTable().presets[16];
    ApplyModemSettings(hst, r);
    EXPECT_EQ(ModemSettingsOf(r), hst);
}
