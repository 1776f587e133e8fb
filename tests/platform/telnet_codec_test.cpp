// The telnet codec against bytes written out by hand: what the client offers, how it
// answers each request (and that it answers nothing that would not change a state), the
// terminal type and window size, IAC doubling and the CR rules, and decoding split at every
// offset.
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

namespace telvora::platform::telnet {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TerminalIdentity vt102() {
    TerminalIdentity t;
    t.type = "vt102";
    t.rows = 25;
    t.columns = 80;
    return t;
}

struct Decoded {
    Bytes data, replies;
};

Decoded decode(Codec& c, const Bytes& in) {
    Decoded d;
    c.decode(in, d.data, d.replies);
    return d;
}

// A codec that has made its offers, as on a fresh connection.
Codec started(TerminalIdentity t = vt102()) {
    Codec c(t);
    Bytes offers;
    c.start(offers);
    return c;
}

TEST(TelnetCodec, OffersBinaryBothWaysTerminalTypeWindowSizeAndAsksForSga) {
    Codec c(vt102());
    Bytes wire;
    c.start(wire);
    EXPECT_EQ(wire, (Bytes{IAC, WILL, 0, IAC, WILL, 24, IAC, WILL, 31, IAC, DO, 0, IAC, DO, 3}));
    EXPECT_EQ(c.ours(kBinary), OptionState::WantYes);
    EXPECT_EQ(c.theirs(kSuppressGoAhead), OptionState::WantYes);
}

// Each row: the server's bytes to a codec that has made its offers, and what the client
// must answer. Rows run in order on one codec, so later rows see the states earlier ones
// left.
TEST(TelnetCodec, AnswersEachRequestOnceAndRefusesWhatItDoesNotDo) {
    struct Row {
        const char* what;
        Bytes in, replies;
    };
    const Row rows[] = {
        {"DO BINARY confirms our offer: no answer", {IAC, DO, 0}, {}},
        {"WILL BINARY confirms our request", {IAC, WILL, 0}, {}},
        {"DO TERMINAL-TYPE confirms our offer", {IAC, DO, 24}, {}},
        {"DO NAWS confirms and the size goes out: 80 columns, 25 rows",
         {IAC, DO, 31},
         {IAC, SB, 31, 0, 80, 0, 25, IAC, SE}},
        {"the terminal type in upper case",
         {IAC, SB, 24, 1, IAC, SE},
         Bytes{IAC, SB, 24, 0} + text("VT102") + Bytes{IAC, SE}},
        {"asked again: the same name (end of the list)",
         {IAC, SB, 24, 1, IAC, SE},
         Bytes{IAC, SB, 24, 0} + text("VT102") + Bytes{IAC, SE}},
        {"the server echoes", {IAC, WILL, 1}, {IAC, DO, 1}},
        {"said twice: no answer", {IAC, WILL, 1}, {}},
        {"WILL SGA confirms", {IAC, WILL, 3}, {}},
        {"DO SGA is agreed", {IAC, DO, 3}, {IAC, WILL, 3}},
        {"DO ECHO: we do not echo", {IAC, DO, 1}, {IAC, WONT, 1}},
        {"DO TIMING-MARK refused", {IAC, DO, 6}, {IAC, WONT, 6}},
        {"DO LINEMODE refused", {IAC, DO, 34}, {IAC, WONT, 34}},
        {"WILL STATUS refused", {IAC, WILL, 5}, {IAC, DONT, 5}},
        {"DONT of what is off: no answer", {IAC, DONT, 34}, {}},
        {"WONT of what is off: no answer", {IAC, WONT, 5}, {}},
        {"the server stops echoing", {IAC, WONT, 1}, {IAC, DONT, 1}},
        {"again: no answer", {IAC, WONT, 1}, {}},
        {"DONT BINARY switches it off", {IAC, DONT, 0}, {IAC, WONT, 0}},
        {"DO BINARY again is agreed", {IAC, DO, 0}, {IAC, WILL, 0}},
        {"a subnegotiation of an option we refused: nothing", {IAC, SB, 5, 1, 2, IAC, SE}, {}},
        {"NOP, GA, DM, BRK, AYT from the server: nothing",
         {IAC, NOP, IAC, GA, IAC, DM, IAC, BRK, IAC, AYT},
         {}},
    };
    Codec c = started();
    for (const Row& r : rows) {
        Decoded d = decode(c, r.in);
        EXPECT_EQ(d.replies, r.replies) << r.what;
        EXPECT_TRUE(d.data.empty()) << r.what;
    }
    EXPECT_TRUE(c.binaryIn());
    EXPECT_TRUE(c.binaryOut());
    EXPECT_EQ(c.theirs(kEcho), OptionState::No);
}

TEST(TelnetCodec, RefusedOffersAreOffAndNotAnswered) {
    Codec c = started();
    Decoded d = decode(c, {IAC, DONT, 24, IAC, WONT, 0, IAC, DONT, 31});
    EXPECT_TRUE(d.replies.empty());
    EXPECT_EQ(c.ours(kTerminalType), OptionState::No);
    EXPECT_FALSE(c.binaryIn());
    // No terminal type once it is refused.
    EXPECT_TRUE(decode(c, {IAC, SB, 24, 1, IAC, SE}).replies.empty());
}

TEST(TelnetCodec, EveryEmulationIsNamedInUpperCase) {
    for (auto [type, name] : {std::pair{"vt102", "VT102"},
                              {"ansi", "ANSI"},
                              {"vt52", "VT52"},
                              {"dumb", "DUMB"},
                              {"", "DUMB"}}) {
        TerminalIdentity t;
        t.type = type;
        EXPECT_EQ(TerminalTypeName(t), name);
    }
}

TEST(TelnetCodec, DataIacIsDoubledBothWays) {
    Codec c = started();
    Decoded d = decode(c, {'a', IAC, IAC, 'b', IAC, IAC, IAC, IAC});
    EXPECT_EQ(d.data, (Bytes{'a', IAC, 'b', IAC, IAC}));
    Bytes wire;
    c.encode(Bytes{IAC, 'x', IAC}, wire);
    EXPECT_EQ(wire, (Bytes{IAC, IAC, 'x', IAC, IAC}));
}

TEST(TelnetCodec, CarriageReturnRulesOutsideBinary) {
    Codec c(vt102()); // nothing agreed: BINARY is off both ways
    Decoded d = decode(c, {'a', 13, 0, 'b', 13, 10, 'c', 13, IAC, NOP, 0, 13, 'd', 0});
    // CR NUL is a lone CR (an IAC command between them changes nothing); CR LF stays; a NUL
    // elsewhere is data.
    EXPECT_EQ(d.data, (Bytes{'a', 13, 'b', 13, 10, 'c', 13, 13, 'd', 0}));
    Bytes wire;
    std::vector<std::size_t> ends;
    c.encode(Bytes{'x', 13, 10, 13, 'y', 13}, wire, &ends);
    EXPECT_EQ(wire, (Bytes{'x', 13, 10, 13, 0, 'y', 13, 0}));
    EXPECT_EQ(ends, (std::vector<std::size_t>{1, 2, 3, 5, 6, 8}));
}

TEST(TelnetCodec, InBinaryCarriageReturnAndNulAreData) {
    Codec c = started();
    decode(c, {IAC, DO, 0, IAC, WILL, 0});
    Decoded d = decode(c, {13, 0, 13, 10, 0});
    EXPECT_EQ(d.data, (Bytes{13, 0, 13, 10, 0}));
    Bytes wire;
    c.encode(Bytes{13, 0, 13}, wire);
    EXPECT_EQ(wire, (Bytes{13, 0, 13}));
}

TEST(TelnetCodec, WindowSizeFollowsTheScreenAndDoublesIac) {
    Codec c = started();
    Bytes wire;
    TerminalIdentity t = vt102();
    t.columns = 132;
    c.setTerminal(t, wire);
    EXPECT_TRUE(wire.empty()); // NAWS is not on yet
    Decoded d = decode(c, {IAC, DO, 31});
    EXPECT_EQ(d.replies, (Bytes{IAC, SB, 31, 0, 132, 0, 25, IAC, SE}));
    t.columns = 255;
    t.rows = 0x1ff;
    c.setTerminal(t, wire);
    EXPECT_EQ(wire, (Bytes{IAC, SB, 31, 0, IAC, IAC, 1, IAC, IAC, IAC, SE}));
    wire.clear();
    t.type = "ansi"; // same size: nothing to tell now
    c.setTerminal(t, wire);
    EXPECT_TRUE(wire.empty());
}

TEST(TelnetCodec, BreakIsIacBrk) {
    Bytes wire;
    Codec::encodeBreak(wire);
    EXPECT_EQ(wire, (Bytes{IAC, BRK}));
}

TEST(TelnetCodec, AnOverlongSubnegotiationIsSkippedToItsEnd) {
    Codec c = started();
    decode(c, {IAC, DO, 24});
    Bytes in{IAC, SB, 24, 1};
    in.insert(in.end(), Codec::kMaxSubnegotiation + 10, 'z');
    in = in + Bytes{IAC, IAC, IAC, SE, 'o', 'k'};
    Decoded d = decode(c, in);
    EXPECT_TRUE(d.replies.empty());
    EXPECT_EQ(d.data, text("ok"));
}

TEST(TelnetCodec, ACommandInsideASubnegotiationEndsIt) {
    Codec c = started();
    Decoded d = decode(c, {IAC, SB, 24, 1, IAC, WILL, 1, 'x'});
    EXPECT_EQ(d.replies, (Bytes{IAC, DO, 1}));
    EXPECT_EQ(d.data, text("x"));
}

// A whole exchange, cut in two at every offset, decodes as it does in one piece.
TEST(TelnetCodec, DecodingSplitAtEveryOffsetGivesTheSameResult) {
    const Bytes stream = Bytes{IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 24, IAC, DO, 31} +
                         text("login:") + Bytes{13, 0, 13, 10, IAC, IAC, 0, 7} +
                         Bytes{IAC, SB, 24, 1, IAC, SE, IAC, DO, 6, IAC, NOP} +
                         Bytes{IAC, SB, 24, 1, IAC, IAC, IAC, SE, 13} +
                         Bytes{IAC, WILL, 0, IAC, DO, 0, 13, 0, IAC, IAC};
    Codec whole = started();
    const Decoded expect = decode(whole, stream);
    ASSERT_FALSE(expect.data.empty());
    ASSERT_FALSE(expect.replies.empty());
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Codec c = started();
        Decoded d;
        c.decode(std::span(stream).first(cut), d.data, d.replies);
        c.decode(std::span(stream).subspan(cut), d.data, d.replies);
        EXPECT_EQ(d.data, expect.data) << "cut at " << cut;
        EXPECT_EQ(d.replies, expect.replies) << "cut at " << cut;
    }
}

// Two codecs wired back to back, each offering: the negotiation settles without any
// request going back and forth for ever.
TEST(TelnetCodec, TwoClientsFacingEachOtherSettle) {
    Codec a(vt102()), b(vt102());
    Bytes toB, toA;
    a.start(toB);
    b.start(toA);
    int rounds = 0;
    while ((!toA.empty() || !toB.empty()) && rounds < 20) {
        Bytes data, nextB, nextA;
        a.decode(toA, data, nextB);
        b.decode(toB, data, nextA);
        toA = nextA;
        toB = nextB;
        ++rounds;
    }
    EXPECT_LT(rounds, 20);
    EXPECT_TRUE(a.binaryIn() && a.binaryOut() && b.binaryIn() && b.binaryOut());
}

} // namespace
} // namespace telvora::platform::telnet
