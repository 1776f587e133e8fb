// Kermit batch sender: 'S' (Send-Init), then per file 'F' (name), 'A' (length and date,
// when the receiver takes attributes), 'D' packets of encoded data and 'Z'; 'B' after the
// last file. Stop and wait: each packet waits for its 'Y'; a NAK of the next packet
// counts as the 'Y' of this one; an ACK or NAK of any other packet is stale and ignored.
// With sliding windows agreed, 'D' packets go out while the window has room; each is
// kept until its own 'Y', and a NAK or a time-out sends again only the one packet.
#pragma once
#include "transfer/kermit/kermit_engine.h"

#include <array>
#include <deque>
#include <string>

namespace telvora::transfer::kermit {

class Sender final : public KermitEngine {
public:
    enum class Phase : std::uint8_t {
        SendInit,   // 'S' sent, waiting for the receiver's parameters
        FileHeader, // 'F' sent
        Attributes, // 'A' sent
        Data,       // 'D' sent
        EndOfFile,  // 'Z' sent
        EndOfBatch, // 'B' sent
    };

    Sender(base::Link& link, FileSource& source, Reporter& reporter, const Options& opts = {});
    // Opens the first file and sends 'S'. False when the first file cannot be opened
    // (1324 with its name; nothing was sent).
    bool start();

    std::string_view phaseName() const override;
    Phase phase() const { return phase_; }

private:
    void onPacket(const Packet& p) override;
    void onBadPacket() override {}
    void onTimeout() override;
    void onFinish() override;

    void acknowledged(const Packet& p);
    void sendNext();
    void sendFileHeader();
    void sendAttributes();
    void sendData();
    std::vector<std::uint8_t> nextData();
    void fillWindow();
    void windowAnswer(const Packet& p);
    bool openNext();
    bool fillBuffer();

    // A data packet of the window: sent, kept until acknowledged.
    struct InFlight {
        int seq = 0;
        std::vector<std::uint8_t> packet;
        bool acked = false;
        int retries = 0;
    };
    InFlight* inWindow(int seq);

    FileSource& source_;
    std::deque<InFlight> window_; // oldest first; the first is never acknowledged
    Phase phase_ = Phase::SendInit;
    SendInit ours_;
    FileInfo info_;
    bool fileOpen_ = false;
    bool listEnded_ = false;
    // File data read ahead, so that a run is seen whole and reads are not byte-sized.
    std::array<std::uint8_t, 16 * 1024> buf_{};
    std::size_t bufPos_ = 0, bufLen_ = 0;
    std::uint64_t readOffset_ = 0;
    bool eof_ = false;
};

} // namespace telvora::transfer::kermit
