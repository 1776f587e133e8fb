// The link's exchanges as tables: what the remote says, what the link sends back, with
// a fake clock (tick() is called by hand) and an in-memory line.
#include "fake_line.h"
#include "pctopc/link.h"
#include "pctopc/results.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::pctopc;
using Words = std::vector<std::string>;

namespace {

// Hands out data in order from at; once all of it has gone, every read returns 0.
struct MemorySource : BlockSource {
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    std::optional<std::size_t> read(std::span<std::uint8_t> buf) override {
        const std::size_t n = std::min(buf.size(), data.size() - at);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, buf.begin());
        at += n;
        return n;
    }
};

// writes counts every call, failing ones too, so a test can tell how often the link flushed.
struct MemorySink : BlockSink {
    std::vector<std::uint8_t> data;
    bool failing = false;
    int writes = 0;
    bool write(std::span<const std::uint8_t> d) override {
        ++writes;
        if (failing) return false;
        data.insert(data.end(), d.begin(), d.end());
        return true;
    }
};

// Byte i is i*7+3 cut to 8 bits, e.g. i=1 gives 10 and i=37 gives 262-256=6; it repeats every 256
// bytes.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

class LinkTable : public ::testing::Test {
protected:
    // Bytes from the remote; returns what the link sent in answer.
    Words remote(std::vector<std::uint8_t> bytes) {
        link.feed(bytes);
        link.pump();
        return line.takeWords();
    }
    Words remotePacket(PacketType t, std::uint16_t block, std::vector<std::uint8_t> data = {}) {
        return remote(encodePacket(t, block, data));
    }
    Words ack() { return remote({kAck}); }
    // Pumps with nothing fed, to see what a command just started sends first.
    Words started() {
        link.pump();
        return line.takeWords();
    }
    Words ticks(int n) {
        for (int i = 0; i < n; ++i)
            link.tick();
        link.pump();
        return line.takeWords();
    }

    test::FakeLine line;
    HostaroLink link{line};
};

// Builds the word the line records for a packet, "T" type "/B" block "/L" length, e.g. block 1 of
// 1024 bytes ends "/B1/L1024".
std::string word(PacketType t, int block, std::size_t length) {
    return "T" + std::to_string(static_cast<int>(t)) + "/B" + std::to_string(block) + "/L" +
           std::to_string(length);
}

} // namespace

// 2048 bytes are exactly two 1024-byte blocks, so the end is marked by a third, empty last block
// numbered 2.
TEST_F(LinkTable, PutOfTwoFullBlocksEndsWithAnEmptyLastBlock) {
    MemorySource src;
    src.data = pattern(2048);
    link.putFile(textData("A.BIN"), src);
    EXPECT_EQ(started(), Words{word(PacketType::PutFile, 0, 6)});
    // The remote's ACK alone draws nothing: the link waits for the remote's own PutFile reply,
    // acknowledges it and then sends block 0.
    EXPECT_EQ(ack(), Words{});
    EXPECT_EQ(remotePacket(PacketType::PutFile, 0),
              (Words{"ACK", word(PacketType::DataBlock, 0, 1024)}));
    EXPECT_EQ(ack(), Words{word(PacketType::DataBlock, 1, 1024)});
    EXPECT_EQ(ack(), Words{word(PacketType::LastBlock, 2, 0)});
    EXPECT_TRUE(link.busy()); // until the last block is acknowledged
    ack();
    EXPECT_EQ(link.phase(), HostaroLink::Phase::Done);
    EXPECT_EQ(link.result(), kOk);
    EXPECT_EQ(link.progress().bytesDone, 2048u);
    // The blocks carried the file.
    std::vector<std::uint8_t> carried;
    // The data of packets of types 17 and 7, in the order sent, must rebuild the source.
    for (const auto& p : line.packets)
        if (p.type == 17 || p.type == 7)
            carried.insert(carried.end(), p.data.begin(), p.data.end());
    EXPECT_EQ(carried, src.data);
}

TEST_F(LinkTable, GetStoresARepeatedBlockOnceAndAcknowledgesItAgain) {
    MemorySink sink;
    link.getFile(textData("A.BIN", std::vector<std::uint8_t>{0, 0, 0, 0}), sink);
    started();
    ack();
    // The remote's go-ahead carries four bytes; they are acknowledged but kept out of the file,
    // which is why 1024+3=1027 is expected below.
    EXPECT_EQ(remotePacket(PacketType::GetFile, 0, {9, 9, 9, 9}), Words{"ACK"});
    const auto block = pattern(1024);
    EXPECT_EQ(remotePacket(PacketType::DataBlock, 1, block), Words{"ACK"});
    // Block 1 again, as when our ACK was lost: it is acknowledged but stored once.
    EXPECT_EQ(remotePacket(PacketType::DataBlock, 1, block), Words{"ACK"}); // our ACK was lost
    EXPECT_EQ(remotePacket(PacketType::LastBlock, 2, {1, 2, 3}), Words{"ACK"});
    EXPECT_EQ(link.result(), kOk);
    ASSERT_EQ(sink.data.size(), 1027u); // the go-ahead's data is no part of the file
    EXPECT_TRUE(std::equal(block.begin(), block.end(), sink.data.begin()));
}

// After the go-ahead the next block expected is 1; block 3 is two ahead and draws CAN.
TEST_F(LinkTable, BlockTwoAheadIsCancelledWithInvalidBlockNumber) {
    MemorySink sink;
    link.getFile(textData("A.BIN", std::vector<std::uint8_t>{0, 0, 0, 0}), sink);
    started();
    ack();
    remotePacket(PacketType::GetFile, 0);
    EXPECT_EQ(remotePacket(PacketType::DataBlock, 3, pattern(1024)), Words{"CAN"});
    EXPECT_EQ(link.result(), kBadBlockNumber);
}

TEST_F(LinkTable, BadCheckIsAskedAgainAfterTheLineGoesQuietAndTheResendIsTaken) {
    link.command(PacketType::CurrentDirectory, textData(""));
    started();
    ack();
    auto damaged =
        encodePacket(PacketType::CurrentDirectory, 0, std::vector<std::uint8_t>{'C', ':'});
    // One bit of byte 9 is flipped so the packet's check fails; the link sends nothing and waits
    // for the line to go quiet.
    damaged[9] ^= 1;
    EXPECT_EQ(remote(damaged), Words{});
    EXPECT_EQ(link.phase(), HostaroLink::Phase::Silence);
    EXPECT_EQ(remote({'x', 'y'}), Words{}); // still talking: flushed, the quiet restarts
    EXPECT_EQ(ticks(1), Words{});
    // The NAK goes out only on the second quiet tick after the noise, not the first.
    EXPECT_EQ(ticks(1), Words{"NAK"});
    EXPECT_EQ(remotePacket(PacketType::CurrentDirectory, 0, {'C', ':'}), Words{"ACK"});
    EXPECT_EQ(link.result(), kOk);
    EXPECT_EQ(link.replyData(), (std::vector<std::uint8_t>{'C', ':'}));
    EXPECT_GE(link.progress().errorCount, 2u);
}

TEST_F(LinkTable, RemoteCancelDuringPutFetchesItsErrorReport) {
    MemorySource src;
    src.data = pattern(3000);
    link.putFile(textData("A.BIN"), src);
    started();
    ack();
    remotePacket(PacketType::PutFile, 0);
    // A CAN from the remote mid-put makes the link ask for the remote's error report, an empty
    // packet at block 0.
    EXPECT_EQ(remote({kCan}), Words{word(PacketType::ErrorReport, 0, 0)});
    EXPECT_EQ(ack(), Words{});
    EXPECT_EQ(remotePacket(PacketType::ErrorReport, 0, {5}), Words{"ACK"});
    // The report's byte 5 reads as 1605; the empty report in the next test reads as 1600.
    EXPECT_EQ(link.result(), 1605);
    EXPECT_EQ(resultText(link.result()), "REMOTE-PC^        Access denied!^");
}

TEST_F(LinkTable, ErrorPendingThenAnEmptyReportReadsAsUnknown) {
    link.command(PacketType::DeleteFile, textData("X"));
    started();
    ack();
    EXPECT_EQ(remotePacket(PacketType::ErrorPending, 0),
              (Words{"ACK", word(PacketType::ErrorReport, 0, 0)}));
    ack();
    remotePacket(PacketType::ErrorReport, 0);
    EXPECT_EQ(link.result(), 1600);
    EXPECT_EQ(resultText(link.result()), "REMOTE-PC^        Unknown Error!^");
}

// Answers of type 52 and 50 are fed as the remote's replies; the password text must not show up in
// the message for a refusal.
TEST_F(LinkTable, LogonAnswersGivePrivilegeOrAMessageWithoutThePassword) {
    const std::string typed = "gatekeep";
    link.logon(typed);
    started();
    ASSERT_EQ(line.packets.size(), 1u);
    EXPECT_EQ(line.packets[0].data, textData("GATEKEEP")); // sent upper-cased...
    EXPECT_EQ(typed, "gatekeep");                          // ...from a copy
    ack();
    remote(encodePacket(52, 0, {}));
    EXPECT_EQ(link.result(), kOk);
    EXPECT_EQ(link.privilege(), 2);

    link.logon("wrong");
    started();
    ack();
    remote(encodePacket(50, 0, {}));
    EXPECT_EQ(link.result(), kPasswordIncorrect);
    EXPECT_EQ(link.privilege(), 0);
    const std::string shown = resultText(link.result());
    EXPECT_EQ(shown.find("WRONG"), std::string::npos);
    EXPECT_NE(shown.find("Password Incorrect"), std::string::npos);
}

TEST_F(LinkTable, RetriesRunOutIntoTheirResults) {
    link.command(PacketType::CurrentDirectory, textData(""));
    started();
    // No ACK: the packet goes again after each time-out; the 5th ends it.
    int resends = 0;
    while (link.busy()) {
        const auto w = ticks(1);
        resends += static_cast<int>(w.size());
    }
    EXPECT_EQ(resends, 4);
    EXPECT_EQ(link.result(), kNoAcknowledge);

    link.command(PacketType::CurrentDirectory, textData(""));
    started();
    // Once acknowledged the link waits for the reply, sending NAK on each time-out until it gives
    // up.
    ack();
    int naks = 0;
    while (link.busy())
        for (const auto& w : ticks(1))
            naks += w == "NAK";
    EXPECT_EQ(naks, 2); // the third time-out gives up
    EXPECT_EQ(link.result(), kTimedOut);
}

TEST_F(LinkTable, LocalWriteFailureCancelsTheRemoteAndIsNoSuccess) {
    MemorySink sink;
    sink.failing = true;
    link.getFile(textData("A.BIN", std::vector<std::uint8_t>{0, 0, 0, 0}), sink);
    started();
    ack();
    remotePacket(PacketType::GetFile, 0);
    EXPECT_EQ(remotePacket(PacketType::LastBlock, 1, {1, 2, 3}), Words{"CAN"});
    EXPECT_EQ(link.result(), base::msg::DiskFull);
}

TEST_F(LinkTable, ReceivedDataIsWrittenBeforeTheBufferWouldOverflow) {
    MemorySink sink;
    link.getFile(textData("A.BIN", std::vector<std::uint8_t>{0, 0, 0, 0}), sink);
    started();
    ack();
    remotePacket(PacketType::GetFile, 0);
    for (int b = 1; b <= 12; ++b)
        remotePacket(PacketType::DataBlock, static_cast<std::uint16_t>(b), pattern(1024));
    // Ten blocks fit the buffer; the eleventh forces one write of 10*1024=10240 bytes, and the
    // last block's arrival writes the rest, 12*1024+100=12388 in all.
    EXPECT_EQ(sink.writes, 1); // ten blocks out when the eleventh came
    EXPECT_EQ(sink.data.size(), 10240u);
    remotePacket(PacketType::LastBlock, 13, pattern(100));
    EXPECT_EQ(sink.data.size(), 12u * 1024 + 100);
}

TEST_F(LinkTable, UserCancelDuringGetSendsCanAtOnceAndKeepsWhatCame) {
    MemorySink sink;
    link.getFile(textData("A.BIN", std::vector<std::uint8_t>{0, 0, 0, 0}), sink);
    started();
    ack();
    remotePacket(PacketType::GetFile, 0);
    remotePacket(PacketType::DataBlock, 1, pattern(1024));
    link.interrupt(Interrupt::CancelKeep);
    // The cancel goes out on the next pump, without waiting for the remote's next packet.
    EXPECT_EQ(started(), Words{"CAN"});
    // Bytes of the block already on the way are taken without answer; two ticks then let the
    // cancel finish.
    remote({1, 2, 3}); // the rest of the remote's block is let through
    ticks(2);
    EXPECT_EQ(link.result(), kUserCancelled);
    EXPECT_EQ(sink.data.size(), 1024u);
}

TEST_F(LinkTable, UserCancelDuringPutAbortsAtTheNextAcknowledgement) {
    MemorySource src;
    src.data = pattern(5000);
    link.putFile(textData("A.BIN"), src);
    started();
    ack();
    remotePacket(PacketType::PutFile, 0);
    link.interrupt(Interrupt::CancelKeep);
    // At the next ACK the link sends an abort numbered 1 with two bytes of data, the text "1".
    EXPECT_EQ(ack(), Words{word(PacketType::AbortTransfer, 1, 2)});
    EXPECT_EQ(line.packets.back().data, textData("1"));
    ack();
    EXPECT_EQ(link.result(), kUserCancelled);
}

TEST_F(LinkTable, ListingRepliesAreCollectedAndBounded) {
    link.command(PacketType::ListDirectory, textData("*.*"));
    started();
    ack();
    // Blocks 0 to 10 of a listing are each acknowledged, then the reply of the listing's own type
    // at block 11 ends it.
    for (int b = 0; b < 11; ++b)
        EXPECT_EQ(remotePacket(PacketType::DataBlock, static_cast<std::uint16_t>(b), pattern(1024)),
                  Words{"ACK"});
    remotePacket(PacketType::ListDirectory, 11, pattern(10));
    EXPECT_EQ(link.result(), kOk);
    // 11*1024+10 bytes were offered, but the reply data held is cut at kTransferBuffer.
    EXPECT_EQ(link.replyData().size(), kTransferBuffer);
}
