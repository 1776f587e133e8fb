// ZModem batch receiver: ZRINIT, then per file ZFILE (named through the sink, which may
// resume a partial copy or skip a complete one), ZDATA subpackets, ZEOF; answers ZFIN and
// waits briefly for "OO". After a bad subpacket it sends the sender's attention string
// and asks for the data again from the last good byte (ZRPOS). Falls back to YModem
// when three ZRINITs go unanswered.
#pragma once
#include "transfer/zmodem/zmodem_engine.h"

#include <string>

namespace telvora::transfer::zmodem {

class Receiver final : public ZmodemEngine {
public:
    enum class Phase : std::uint8_t {
        RecvHeader, // state 405: reading headers
        RecvData,   // state 406: reading a data subpacket
        Attention,  // state 407: sending the attention string
        Done,
    };

    Receiver(base::Link& link, FileSink& sink, Reporter& reporter, const Options& opts = {});

    std::string_view phaseName() const override;
    int activityState() const override {
        return phase_ == Phase::RecvData ? 406 : phase_ == Phase::Attention ? 407 : 405;
    }
    Phase phase() const { return done_ ? Phase::Done : phase_; }
    const std::string& attention() const { return attention_; }

private:
    std::size_t take(std::span<const std::uint8_t> bytes) override;
    void onTick() override;
    void onCancel() override;
    void onFinish() override;

    std::size_t takeClosing(std::span<const std::uint8_t> bytes);
    void onHeader(const HeaderReader::Event& ev);
    void onData(const Header& h, HeaderForm form);
    void onEndOfFile(const Header& h);
    void onSubpacket(SubpacketReader::Result r);
    void onFileInfo();
    void openFile(const FileInfo& info);
    bool writeData();
    void dataError();
    void remoteCancelled();
    void resendLast();
    void runAttention();
    void sendInit();
    void sendHexLast(FrameType t, std::uint32_t position);
    void readData(FrameType owner, HeaderForm form, std::uint32_t ticks);
    bool closeFile(bool complete);

    FileSink& sink_;
    Phase phase_ = Phase::RecvHeader;
    FrameType last_ = FrameType::ZRINIT;     // the last header sent
    FrameType dataOwner_ = FrameType::ZDATA; // the header the subpacket belongs to
    HeaderForm dataForm_ = HeaderForm::Bin16;
    int counter_ = 1; // 2..4: unanswered ZRINITs; 10 once the handshake is done
    SubpacketReader data_;
    bool fileOpen_ = false;
    FileInfo info_;
    std::uint64_t bytesDone_ = 0;
    bool cancelSent_ = false;
    int closingOs_ = 0; // 'O's seen after our ZFIN

    std::string attention_;
    std::size_t attentionPos_ = 0;
    bool attentionWaiting_ = false;
    std::uint32_t attentionUntil_ = 0;
};

} // namespace telvora::transfer::zmodem
