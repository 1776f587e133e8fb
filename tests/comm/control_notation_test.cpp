/*
 * ExpandControlNotation turns caret notation into bytes, or into a break request when ^$ appears,
 * and BreakTicks converts a break length in milliseconds into ticks.
 */
#include "comm/control_notation.h"

#include <gtest/gtest.h>

using namespace telvora::comm;

// ^^ is a literal caret and a lone trailing caret is dropped. Lower case maps the same as upper
// case. ^@ or a real NUL ends the text, so nothing after it is sent.
TEST(ControlNotation, Expansion) {
    using B = std::vector<std::uint8_t>;
    struct Case {
        std::string text;
        B bytes;
    } cases[] = {
        {"ATZ^M", {'A', 'T', 'Z', 13}},
        {"^^M", {'^', 'M'}},
        {"AB^", {'A', 'B'}},
        {"^a^[", {1, 27}},
        {"^?", {0xFF}}, // '?' - 64 wraps
        {"x^@yz^M", {'x'}},
        {std::string("a\0b", 3), {'a'}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const ExpandedText e = ExpandControlNotation(c.text);
        EXPECT_EQ(e.bytes, c.bytes) << c.text;
        EXPECT_FALSE(e.breakNotation) << c.text;
    }
}

// Any ^$ turns the whole text into a break that sends no bytes. Missing digits leave no length,
// and an overlong number is capped at kMaxBreakMs. 54 ms gives no ticks at all.
TEST(ControlNotation, BreakSendsNothing) {
    struct Case {
        std::string text;
        std::optional<int> ms;
    } cases[] = {
        {"^$250", 250},   {"AT^M^$100 rest", 100},     {"AT^$", std::nullopt},
        {"A^@B^$30", 30}, {"^$99999999", kMaxBreakMs},
    };
    for (const Case& c : cases) {
        const ExpandedText e = ExpandControlNotation(c.text);
        EXPECT_TRUE(e.breakNotation) << c.text;
        EXPECT_TRUE(e.bytes.empty()) << c.text;
        EXPECT_EQ(e.breakMs, c.ms) << c.text;
    }
    EXPECT_EQ(BreakTicks(250), 4);
    EXPECT_EQ(BreakTicks(54), 0);
}
