// ZModem batch sender: ZRQINIT, then per file ZFILE, streamed ZDATA subpackets from where
// the receiver asks (ZRPOS), ZEOF; ZFIN and "OO" at the end. Falls back to YModem when the
// receiver answers the first ZRQINIT with 'C' or NAK.
#pragma once
#include "transfer/zmodem/zmodem_engine.h"

#include <optional>

namespace telvora::transfer::zmodem {

class Sender final : public ZmodemEngine {
public:
    enum class Phase : std::uint8_t {
        SendHeader, // state 403: waiting for and answering the receiver's headers
        SendData,   // state 404: streaming data subpackets
        Done,
    };

    Sender(base::Link& link, FileSource& source, Reporter& reporter, const Options& opts = {});

    std::string_view phaseName() const override;
    int activityState() const override { return phase_ == Phase::SendData ? 404 : 403; }
    Phase phase() const { return done_ ? Phase::Done : phase_; }

private:
    // Why the last data subpacket ended (the engine's "progress flag").
    enum class Flag : std::uint8_t { Normal, Interrupted, EofSent, ReadError };

    std::size_t take(std::span<const std::uint8_t> bytes) override;
    bool produce() override;
    std::size_t takeWhileStreaming(std::span<const std::uint8_t> bytes);
    void answerHeld();
    bool isRepeatedReposition(const Header& h) const;
    void onTick() override;
    void onCancel() override;
    void onFinish() override;

    void onHeader(const HeaderReader::Event& ev);
    void onReceiverInit(const Header& h);
    void onAck(const Header& h);
    void onReposition(const Header& h);
    void resendLast();
    void noteReceiverAt(std::uint64_t position);
    void sendNextFile();
    void sendFileHeader();
    void sendData();
    void closeFile();

    FileSource& source_;
    Phase phase_ = Phase::SendHeader;
    FrameType last_ = FrameType::ZRQINIT;
    Flag flag_ = Flag::Normal;
    int counter_ = 0; // retries before the handshake; 10 once it is done
    HeaderForm form_ = HeaderForm::Bin16;
    std::size_t subpacket_ = 1024;
    bool fileOpen_ = false;
    FileInfo info_;
    std::vector<std::uint8_t> fileHeader_; // ZFILE data, kept for a resend
    std::uint32_t fileHeaderSentAt_ = 0;
    std::uint64_t offset_ = 0;                    // next byte of the file to send ("bytes done")
    std::uint64_t receiverHas_ = 0;               // the furthest position the receiver named
    std::optional<std::uint32_t> repositionedTo_; // the last ZRPOS acted on, and when
    std::uint32_t repositionedAt_ = 0;
    bool dropInput_ = false;                  // the rest of this input is stale (after a ZRPOS)
    std::optional<HeaderReader::Event> held_; // read while the frame was being closed
    std::vector<std::uint8_t> buf_;
};

} // namespace telvora::transfer::zmodem
