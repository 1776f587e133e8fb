// The client side of the PC-to-PC link: one operation at a time (logon, a command, a
// put or a get), run as a state machine on the engine pattern. Bytes from the line come
// in through feed, time through tick (55 ms), bytes go out through the injected Link
// when pump finds room; no call ever waits. Every packet is acknowledged (ACK), a bad
// one is asked again (NAK), a transfer is stopped with CAN.
#pragma once
#include "base/link.h"
#include "base/step.h"
#include "pctopc/packet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::pctopc {

// The local file of a put: read from the start offset on, in order.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Fills buf as far as the file goes; 0 at its end; nothing on a read error.
    virtual std::optional<std::size_t> read(std::span<std::uint8_t> buf) = 0;
};

// The local file of a get: appended to in order.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    // False on a short or failed write.
    virtual bool write(std::span<const std::uint8_t> data) = 0;
};

struct LinkOptions {
    int baudIndex = 9;  // 0..9 of the session (110 .. 115,200 baud)
    bool modem = false; // a dialled line: the logon waits only 1 second for each answer
};

// What the user asked while an operation runs.
enum class Interrupt : std::uint8_t { None, CancelDiscard, CancelKeep, CarrierLost };

struct LinkProgress {
    std::uint64_t bytesDone = 0;
    std::uint32_t blockCount = 0;
    std::uint32_t errorCount = 0; // NAKs sent and received, time-outs
};

// Received file data is written out in pieces of this size (10 blocks).
inline constexpr std::size_t kTransferBuffer = 10240;

class HostaroLink {
public:
    enum class Phase : std::uint8_t {
        Idle,        // no operation
        AwaitAck,    // a packet was sent; waiting for ACK, NAK or CAN
        AwaitPacket, // waiting for a reply or data packet
        Silence,     // after a bad packet: letting the line go quiet
        NakWait,     // a NAK was sent; waiting for the first byte of the resend
        Done,        // the operation ended; result() holds its outcome
    };

    HostaroLink(base::Link& line, LinkOptions opts = {});

    // Starting an operation (only when Idle or Done). The password is upper-cased in a
    // copy; the caller's text is left as it is.
    void logon(std::string_view password);
    void command(PacketType type, std::vector<std::uint8_t> data);
    // PutFile with its data (name, NUL, date, time, offset); source reads from the offset.
    void putFile(std::vector<std::uint8_t> putData, BlockSource& source);
    // GetFile with its data (name, NUL, offset); sink takes the data from the offset.
    void getFile(std::vector<std::uint8_t> getData, BlockSink& sink);

    std::size_t feed(std::span<const std::uint8_t> bytes);
    base::Step pump();
    void tick();
    void interrupt(Interrupt what);

    Phase phase() const { return phase_; }
    std::string_view phaseName() const;
    bool busy() const { return phase_ != Phase::Idle && phase_ != Phase::Done; }
    // Bytes the line has not taken yet.
    bool outputPending() const { return outAt_ < out_.size(); }
    int result() const { return result_; }
    // After a logon: 1..3, 0 when not logged on.
    int privilege() const { return privilege_; }
    // The last reply packet of a command, and the data of all its reply packets.
    const Packet& lastReply() const { return reply_; }
    const std::vector<std::uint8_t>& replyData() const { return collected_; }
    const LinkProgress& progress() const { return progress_; }
    Interrupt interruptState() const { return interrupt_; }

private:
    // What the current operation is waiting for.
    enum class Stage : std::uint8_t {
        Command,      // the command packet's ACK, then its replies
        ErrorRequest, // an empty ErrorReport's ACK, then the error packet
        PutData,      // a data block's ACK
        PutLast,      // the last block's ACK
        PutAbort,     // the AbortTransfer packet's ACK (user cancel during a put)
        GetData,      // data packets of a get
    };
    enum class Op : std::uint8_t { None, Logon, Command, Put, Get };

    void begin(Op op, PacketType type, std::vector<std::uint8_t> data);
    void send(std::vector<std::uint8_t> packet);
    void sendControl(std::uint8_t byte);
    void resend();
    void cancelNow();
    void userCancelled();
    bool cancelRequested() const;
    void requestError();
    void awaitAck(Stage stage);
    void awaitPacket();
    void finish(int result);
    int ackTicks() const;
    int packetTicks() const;
    int maxAckRetries() const { return op_ == Op::Logon ? 3 : 5; }

    void takeAckByte(std::uint8_t b);
    void acknowledged();
    void remoteCancelled();
    void onPacketEvent(PacketReader::Event ev);
    void onPacket(const Packet& p);
    void afterReply(const Packet& p);
    void onData(const Packet& p);
    bool flushBuffer();
    void sendNextBlock();
    void startPutAbort();
    void badPacket();
    void endSilence();

    base::Link& line_;
    LinkOptions opts_;
    Op op_ = Op::None;
    PacketType type_ = PacketType::ListDirectory;
    Phase phase_ = Phase::Idle;
    Stage stage_ = Stage::Command;
    Interrupt interrupt_ = Interrupt::None;
    int result_ = 0;
    int privilege_ = 0;

    std::vector<std::uint8_t> out_; // bytes not yet taken by the line
    std::size_t outAt_ = 0;
    std::vector<std::uint8_t> lastSent_; // the packet a NAK or time-out sends again
    PacketReader reader_;
    Packet reply_;
    std::vector<std::uint8_t> collected_; // the transfer buffer
    std::uint16_t expected_ = 0;
    int retries_ = 0;
    int ticksLeft_ = 0;
    int silentTicks_ = 0, silenceTicks_ = 0, naks_ = 0;
    bool dropRest_ = false; // the rest of this feed is flushed
    bool draining_ = false; // a CAN was sent: the line goes quiet before the result

    BlockSource* source_ = nullptr;
    BlockSink* sink_ = nullptr;
    std::uint16_t putBlock_ = 0; // the next block of a put
    std::size_t lastSize_ = 0;   // bytes in the last block sent
    bool readError_ = false;     // the put was stopped by a local read error
    LinkProgress progress_;
};

} // namespace telvora::pctopc
