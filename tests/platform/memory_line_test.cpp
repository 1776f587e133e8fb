// MemoryLine: two connected ends with settable line state.
#include "platform/memory_line.h"
#include "port_test_util.h"

#include <gtest/gtest.h>

using namespace telvora::platform;
using namespace telvora::platform::test;

namespace {

// Reads until a read returns 0, so reads on a MemoryLine end return at once when nothing is
// waiting.
std::string readAll(SerialPort& p) {
    std::string s;
    std::uint8_t buf[64];
    while (std::size_t n = p.read(buf))
        s.append(reinterpret_cast<char*>(buf), n);
    return s;
}

TEST(MemoryLine, BytesBothWays) {
    auto line = MemoryLine::create();
    auto a = line->end(MemoryLine::A);
    auto b = line->end(MemoryLine::B);
    // Each end's outgoing bytes are the other end's incoming bytes, so a's pendingOut and b's
    // pendingIn count the same 4 bytes.
    EXPECT_EQ(a->write(bytes("to b")), 4u);
    EXPECT_EQ(b->write(bytes("to a")), 4u);
    EXPECT_EQ(a->pendingOut(), 4u);
    EXPECT_EQ(b->pendingIn(), 4u);
    EXPECT_EQ(readAll(*b), "to b");
    EXPECT_EQ(readAll(*a), "to a");
    EXPECT_EQ(a->pendingOut(), 0u);
    // A memory end has no file descriptor, so it reports -1.
    EXPECT_EQ(a->fd(), -1);
}

TEST(MemoryLine, FullTransmitQueueGivesShortWrites) {
    // With a capacity of 10 bytes: "0123456" takes 7, then 3 of "789abc" fit, and then nothing
    // fits; reading 2 frees 2 places, so "def" gives 2, and b ends up with "23456789de", because
    // "01" was already read.
    auto line = MemoryLine::create(10);
    auto a = line->end(MemoryLine::A);
    auto b = line->end(MemoryLine::B);
    EXPECT_EQ(a->write(bytes("0123456")), 7u);
    EXPECT_EQ(a->write(bytes("789abc")), 3u); // only 3 fit
    EXPECT_EQ(a->write(bytes("d")), 0u);
    EXPECT_EQ(a->pendingOut(), 10u);
    std::uint8_t two[2];
    EXPECT_EQ(b->read(two), 2u);
    EXPECT_EQ(a->write(bytes("def")), 2u);
    EXPECT_EQ(readAll(*b), "23456789de");
    // kUnlimited lifts the bound, so a 100000-byte write is taken whole.
    line->setTransmitCapacity(MemoryLine::kUnlimited);
    EXPECT_EQ(a->write(bytes(std::string(100000, 'x'))), 100000u);
}

TEST(MemoryLine, FlushEmptiesOneDirection) {
    auto line = MemoryLine::create();
    auto a = line->end(MemoryLine::A);
    auto b = line->end(MemoryLine::B);
    a->write(bytes("abc"));
    b->write(bytes("xyz"));
    // flushOut drops only a's outgoing bytes, leaving the 3 bytes coming from b, and flushIn drops
    // those as well, as b's own pendingOut shows.
    a->flushOut();
    EXPECT_EQ(b->pendingIn(), 0u);
    EXPECT_EQ(a->pendingIn(), 3u);
    a->flushIn();
    EXPECT_EQ(b->pendingOut(), 0u);
}

TEST(MemoryLine, ModemLinesPerEnd) {
    auto line = MemoryLine::create();
    auto a = line->end(MemoryLine::A);
    auto b = line->end(MemoryLine::B);
    // A new line starts with the carrier up and no ring on each end.
    EXPECT_TRUE(a->modemLines().dcd);
    EXPECT_FALSE(a->modemLines().ri);
    // Setting the carrier of one end leaves the other end's carrier unchanged.
    line->setCarrier(MemoryLine::A, false);
    EXPECT_FALSE(a->modemLines().dcd);
    EXPECT_TRUE(b->modemLines().dcd);
    ModemLines ring{};
    ring.ri = true;
    // setModemLines replaces every line of that end: ring{} starts with every line cleared, so
    // setting only ri leaves cts down.
    line->setModemLines(MemoryLine::B, ring);
    EXPECT_TRUE(b->modemLines().ri);
    EXPECT_FALSE(b->modemLines().cts);
}

TEST(MemoryLine, ErrorsAndBreaks) {
    auto line = MemoryLine::create();
    auto a = line->end(MemoryLine::A);
    auto b = line->end(MemoryLine::B);
    line->injectErrors(MemoryLine::A, ErrParity | ErrFraming);
    // takeErrors returns the errors and clears them, so a second call gives 0.
    EXPECT_EQ(a->takeErrors(), ErrParity | ErrFraming);
    EXPECT_EQ(a->takeErrors(), 0);
    a->setBreak(true);
    EXPECT_TRUE(line->breakOn(MemoryLine::A));
    // A break set on one end shows up as ErrBreak on the other end.
    EXPECT_EQ(b->takeErrors(), ErrBreak);
    a->setBreak(false);
    EXPECT_FALSE(line->breakOn(MemoryLine::A));
    // Once the break is off and b's errors have been taken, no new error appears.
    EXPECT_EQ(b->takeErrors(), 0);
}

TEST(MemoryLine, SettingsAndRefusal) {
    auto line = MemoryLine::create();
    auto a = line->end(MemoryLine::A, "COM2");
    EXPECT_EQ(a->name(), "COM2");
    LineSettings s{.baud = 57600,
                   .dataBits = 7,
                   .parity = Parity::Even,
                   .stopBits = StopBits::Two,
                   .rtsCts = true};
    EXPECT_TRUE(a->configure(s));
    EXPECT_EQ(a->settings().baud, 57600u);
    EXPECT_EQ(a->settings().parity, Parity::Even);
    line->refuseConfigure(MemoryLine::A, true);
    // A refused configure returns false and leaves the previous settings in place.
    EXPECT_FALSE(a->configure({.baud = 9600}));
    EXPECT_EQ(a->settings().baud, 57600u);
}

// Each end holds the line alive on its own, so bytes still pass between the ends after the line
// handle is gone.
TEST(MemoryLine, EndsKeepTheLineAlive) {
    std::unique_ptr<SerialPort> a, b;
    {
        auto line = MemoryLine::create();
        a = line->end(MemoryLine::A);
        b = line->end(MemoryLine::B);
    }
    a->write(bytes("still"));
    EXPECT_EQ(readAll(*b), "still");
}

} // namespace
