// Kermit batch receiver: waits for 'S' and answers with its own parameters, then per file
// 'F' (the name goes through the sink's naming rules), 'A' (length and date), 'D' and 'Z';
// 'B' ends the batch. Every accepted packet is acknowledged; the previous packet again
// (our ACK was lost) is acknowledged again and not used twice. Silence or a damaged
// packet is answered by a NAK of the expected one. With sliding windows agreed, packets
// ahead of the expected one (within the window) are acknowledged and kept, the missing
// ones asked for by NAK, and all are used in order.
#pragma once
#include "transfer/kermit/kermit_engine.h"

#include <bitset>
#include <map>
#include <string>

namespace telvora::transfer::kermit {

class Receiver final : public KermitEngine {
public:
    enum class Phase : std::uint8_t {
        SendInit,   // waiting for 'S'
        FileHeader, // waiting for 'F' (or 'B')
        Data,       // waiting for 'A', 'D' or 'Z'
    };

    Receiver(base::Link& link, FileSink& sink, Reporter& reporter, const Options& opts = {});

    std::string_view phaseName() const override;
    Phase phase() const { return phase_; }

private:
    void onPacket(const Packet& p) override;
    void onBadPacket() override;
    void onTimeout() override;
    void onFinish() override;

    void accept(const Packet& p);
    void hold(const Packet& p);
    void takeHeld();
    void acknowledge(std::span<const std::uint8_t> data = {});
    void nak();
    void openFile(const Packet& p);
    void readAttributes(const Packet& p);
    void writeData(const Packet& p);
    void closeFile();

    FileSink& sink_;
    Phase phase_ = Phase::SendInit;
    SendInit ours_;
    bool acked_ = false; // an ACK has gone out (resent for a repeated packet)
    bool fileOpen_ = false;
    std::string name_;
    std::int64_t mtime_ = 0;
    std::vector<std::uint8_t> decoded_;
    std::map<int, Packet> held_; // packets ahead of the expected one, by number
    std::bitset<64> naked_;      // numbers asked for by NAK and not yet come
    bool ackedEarly_ = false;    // the packet being taken was acknowledged when kept
};

} // namespace telvora::transfer::kermit
