/*
 * Checks TopicFile against a hand-built byte image and against damaged copies of what
 * buildTopicFile writes. The layout is a 16-bit little-endian topic count, then an offset and
 * length for the title list and for each topic, then the length-prefixed titles and the topic
 * texts.
 */
#include "shell/topic_file.h"

#include <gtest/gtest.h>

using namespace telvora::shell;

TEST(TopicFile, ReadsBytesWrittenOutByHand) {
    // 2 topics; index at 2: list @14 len 10, topic 1 @24 len 2, topic 2 @26 len 3.
    const std::vector<std::uint8_t> file = {
        0x02, 0x00,                                     // count
        0x0e, 0x00, 0x0a, 0x00,                         // entry 0: titles
        0x18, 0x00, 0x02, 0x00,                         // entry 1
        0x1a, 0x00, 0x03, 0x00,                         // entry 2
        0x03, 0x00, 'O', 'n', 'e', 0x03, 0x00, 'T', 'w', 'o', // titles
        'h', 'i',                                       // topic 1
        'b', 'y', 'e'};                                 // topic 2
    auto t = TopicFile::parse(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->titles(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(t->text(1), "hi");
    EXPECT_EQ(t->text(2), "bye");
    // The builder must write the very bytes laid out above.
    EXPECT_EQ(buildTopicFile({"One", "Two"}, {"hi", "bye"}), file);
}

TEST(TopicFile, ContextsAreCutToTheTopicsAndTextToTheWorkBuffer) {
    auto t = TopicFile::parse(buildTopicFile({"A", "B", "C"}, {"a", std::string(400, 'b'), "c"}));
    ASSERT_TRUE(t);
    // Contexts outside the topics are clamped: 0 gives topic 1, and 99 gives the last topic, 3.
    EXPECT_EQ(t->topicForContext(0), 1);
    EXPECT_EQ(t->topicForContext(99), 3);
    EXPECT_EQ(t->text(2).size(), kTopicTextMax);
    // A negative topic number reads as topic 1.
    EXPECT_EQ(t->text(-5), "a");
}

TEST(TopicFile, DamagedFilesShowLessNeverMore) {
    auto good = buildTopicFile({"A", "B"}, {"aaa", "bbb"});
    // Bytes 4 and 5 hold the title list's length, and byte 8 is the low byte of topic 1's length.
    // A bad title list refuses the file, while a huge count or a bad topic still parses.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int topics; // -1: refused
    } cases[] = {
        {"empty", {}, -1},
        {"count only", {0x02, 0x00}, -1},
        {"huge count", [&] { auto b = good; b[0] = 0xff; b[1] = 0xff; return b; }(), 2},
        {"title list past the end", [&] { auto b = good; b[4] = 0xff; b[5] = 0x7f; return b; }(),
         -1},
        {"topic text past the end", [&] { auto b = good; b[8] = 0xff; return b; }(), 2},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 2), 2},
    };
    for (const auto& c : cases) {
        auto t = TopicFile::parse(c.bytes);
        if (c.topics < 0) {
            EXPECT_FALSE(t) << c.name;
            continue;
        }
        ASSERT_TRUE(t) << c.name;
        // The check is at most, not exactly: a damaged file may lose topics but never gain them.
        // No text may grow past 3 bytes, the longest in the good file.
        EXPECT_LE(t->topicCount(), c.topics) << c.name;
        for (int k = 1; k <= t->topicCount(); ++k) EXPECT_LE(t->text(k).size(), 3u) << c.name;
    }
}
