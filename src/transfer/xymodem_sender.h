// The XModem/YModem sender: XModem (128-byte blocks), XModem-1k and XModem-crc (1024),
// YModem (batch, block 0 names each file) and YModem-g (streams without waiting for
// acknowledgements). Activity states: 40 while it waits for the receiver, 402 while a
// YModem-g file streams.
#pragma once
#include "transfer/xymodem_base.h"
#include "transfer/xymodem_frame.h"

#include <array>
#include <cstdint>

namespace telvora::transfer::xy {

class Sender final : public EngineBase {
public:
    enum class Phase : std::uint8_t {
        AwaitRequest,     // waiting for 'C', 'G' or NAK before block 0 or the first block
        AwaitHeaderAck,   // block 0 sent; waiting for ACK (YModem-g: ACK or 'G')
        AwaitDataRequest, // block 0 acknowledged; waiting for the 'C' that starts the data
        AwaitBlockAck,    // a data block sent; ACK sends the next, NAK sends it again
        Streaming,        // YModem-g: blocks go out as fast as the link takes them
        AwaitEotAck,      // EOT sent; NAK sends it again (the receiver's double-EOT check)
        AwaitBatchEndAck, // the empty block 0 sent
        Ended,
    };

    Sender(Protocol protocol, base::Link& link, FileSource& source, Reporter& reporter);

    // Opens the first file. False when it cannot be opened (the engine has then ended
    // with 1324) or, for the XModem family, when the list is empty.
    bool start();

    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    std::string_view phaseName() const override;
    int activityState() const override { return phase_ == Phase::Streaming ? 402 : 40; }
    Phase phase() const { return ended_ ? Phase::Ended : phase_; }

private:
    void onByte(std::uint8_t b);
    void answer(std::uint8_t b, bool request);
    void onRequest(std::uint8_t b);
    void onAck();
    void onNak();
    bool openNextFile();
    void sendHeader();
    void sendNextBlock();
    void sendEot();
    void fileComplete();
    void resendPacket();
    void setCheckMode(std::uint8_t request);
    void end(Phase p) {
        phase_ = p;
        ended_ = true;
    }
    void closeFiles() override;

    FileSource& source_;
    Phase phase_ = Phase::AwaitRequest;
    FileInfo file_;
    bool fileOpen_ = false;
    bool dataDone_ = false; // the last data block of the file has gone out
    std::size_t blockSize_ = kSmallBlock;
    std::uint64_t blockNumber_ = 0; // data blocks of this file so far (wire: low 8 bits)
    std::uint64_t offset_ = 0;      // file offset of the next block
    std::array<std::uint8_t, kMaxFrame> packet_{};
    std::size_t packetLength_ = 0;
};

} // namespace telvora::transfer::xy
