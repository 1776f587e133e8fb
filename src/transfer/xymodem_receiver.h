// The XModem/YModem receiver: asks for blocks ('C' for CRC, NAK for checksum, 'G' for
// YModem-g streaming), checks and acknowledges them and hands the data to the sink.
// YModem takes the file name, length and time from block 0 and goes on until an empty
// block 0. Activity states: 50 while it waits for blocks, 20 while it purges the line.
#pragma once
#include "transfer/xymodem_base.h"
#include "transfer/xymodem_frame.h"

#include <array>
#include <cstdint>

namespace telvora::transfer::xy {

class Receiver final : public EngineBase {
public:
    enum class Phase : std::uint8_t {
        Handshake,      // sending 'C' or 'G' until the sender answers
        NakHandshake,   // sending NAK (checksum mode) until the sender answers
        Receiving,      // blocks flowing
        Purge,          // after a bad block: dropping input until the line is quiet
        AwaitSecondEot, // the first EOT was NAKed; a second one ends the file
        Ended,
    };

    Receiver(Protocol protocol, base::Link& link, FileSink& sink, Reporter& reporter);

    // Sends the first request. The XModem family first opens the sink for the file named
    // by the user (the sink knows its directory): false when that fails (the engine has
    // then ended with 1326). YModem takes names from block 0.
    bool start(std::string_view xmodemName = {});

    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    std::string_view phaseName() const override;
    int activityState() const override { return phase_ == Phase::Purge ? 20 : 50; }
    Phase phase() const { return ended_ ? Phase::Ended : phase_; }

private:
    void onHeaderByte(std::uint8_t b);
    void onBlock();
    void acceptData(std::span<const std::uint8_t> data);
    void onFileHeader(std::span<const std::uint8_t> data);
    void onEot();
    void finishYModemFile();
    void finalWrite();
    void onTimeout();
    void purge();
    std::uint8_t requestByte() const;
    void endBatch();
    void closeFiles() override;
    bool closeSink();

    FileSink& sink_;
    Phase phase_ = Phase::Handshake;
    FileInfo file_;
    bool sinkOpen_ = false;
    bool headerExpected_ = false; // YModem: the next block 0 names a file
    std::uint8_t expected_ = 1;   // block number expected next
    int retries_ = 3;             // handshake requests left
    int dataTimeouts_ = 0;        // consecutive time-outs while blocks flow
    bool blockSeen_ = false;      // a good block has come in this transfer
    int filesDone_ = 0;           // YModem files completed in this batch
    std::uint32_t quiet_ = 0;     // ticks without input while purging
    std::uint64_t written_ = 0;   // bytes of this file handed to the sink
    bool loneCan_ = false;        // one CAN seen before any answer (may be a ZDLE)
    // The block being read: its bytes after the header byte, and how many are missing.
    std::array<std::uint8_t, kMaxFrame> frame_{};
    std::size_t have_ = 0;
    std::size_t need_ = 0;
    std::size_t blockSize_ = kSmallBlock;
};

} // namespace telvora::transfer::xy
