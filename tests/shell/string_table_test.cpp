/*
 * Checks that parse keeps only lines made of a number, a tab and text, with the later of two
 * duplicate numbers winning. Also checks that composeMessage caps its result at 80 characters.
 */
#include "base/string_table.h"

#include <gtest/gtest.h>

using namespace telvora::base;

TEST(StringTable, ParsesNumberedLinesAndSkipsTheRest) {
    StringTable t;
    t.parse("# comment\r\n1506\tTelvora is not installed properly!^  System\r\nbad line\n"
            "x12\tno\n4005\tNo Carrier Detected\n4005\tlater wins\n");
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.text(1506), "Telvora is not installed properly!^  System");
    EXPECT_EQ(t.text(4005), "later wins");
    EXPECT_EQ(t.text(1), "");
}

TEST(StringTable, ComposeCutsBothPartsAndLineBreaksReplaceCarets) {
    EXPECT_EQ(composeMessage(0, std::string(100, 'x')).size(), 80u);
    EXPECT_EQ(lineBreaks("a^b^"), "a\nb\n");
}
