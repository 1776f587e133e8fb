/*
 * Tests LineSender, which queues outgoing bytes and writes on each pump as many as the port has
 * room for, keeping the rest in order. FakePort's room sets how much the next write may take, and
 * its line records what actually went out.
 */
#include "comm/line.h"
#include "comm/line_sender.h"
#include "fake_port.h"

#include <gtest/gtest.h>

using namespace telvora::comm;
using telvora::test::FakePort;

// Through the line's tap, as in the program: the monitor sees what went out, when it did.
TEST(LineSender, KeepsWhatTheFullQueueDidNotTake) {
    Line line(std::make_unique<FakePort>());
    // device() returns the FakePort that the Line owns, so its room can be set.
    auto& port = static_cast<FakePort&>(line.device());
    // With no room, send keeps all five bytes waiting.
    port.room = 0;
    LineSender sender;
    std::vector<std::uint8_t> seen;
    line.setTap([&](LineDirection d, std::span<const std::uint8_t> b) {
        if (d == LineDirection::Sent) seen.insert(seen.end(), b.begin(), b.end());
    });
    const std::vector<std::uint8_t> first{'h', 'e', 'l', 'l', 'o'};
    sender.send(line, first);
    EXPECT_TRUE(port.line.empty());
    EXPECT_EQ(sender.waiting(), 5u);
    port.room = 2;
    sender.pump(line);
    EXPECT_EQ(port.line, (std::vector<std::uint8_t>{'h', 'e'}));
    // The tap reports only the bytes the port actually took.
    EXPECT_EQ(seen, port.line);
    sender.send(line, std::vector<std::uint8_t>{'!'});
    // Unlimited room drains the queue: the three kept bytes first, then the '!' queued after them.
    port.room = SIZE_MAX;
    sender.pump(line);
    EXPECT_EQ(port.line, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '!'}));
    EXPECT_EQ(seen, port.line);
    EXPECT_TRUE(sender.idle());
}

TEST(LineSender, LongTextThroughASmallQueueArrivesWhole) {
    FakePort port;
    port.room = 7;
    LineSender sender;
    std::vector<std::uint8_t> text(100000);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>(i * 31);
    sender.send(port, text);
    // The first send already writes up to the room available.
    EXPECT_LE(port.line.size(), 7u);
    while (!sender.idle()) {
        port.room = 7; // the line drained the queue
        sender.pump(port);
    }
    EXPECT_EQ(port.line, text);
}
