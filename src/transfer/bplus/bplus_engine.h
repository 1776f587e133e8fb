// The B+ engine, started when the host's DLE 'B' arrives in the terminal. It reads the
// host's packet and runs what it asks: the '+' parameter exchange (which ends quietly:
// the terminal runs on until the next DLE 'B'), a download (T/D, with resume through
// T/r), or an upload (T/U, up to two packets outstanding). Failures of either side go
// through an 'F' packet. The sequence digits and negotiated values live in LinkState,
// owned by the program and reset by the host's ENQ.
#pragma once
#include "base/out_queue.h"
#include "transfer/bplus/host_files.h"
#include "transfer/bplus/packet.h"
#include "transfer/bplus/params.h"
#include "transfer/engine_io.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace telvora::transfer::bplus {

struct Options {
    int baudIndex = 9; // the session's: chooses the block size we offer
};

// Time-outs in ticks.
inline constexpr std::uint32_t kReadTicks = 180;   // a packet or an acknowledgement
inline constexpr std::uint32_t kUploadTicks = 540; // acknowledgements during an upload
inline constexpr std::uint32_t kFailTicks = 540;   // an 'F' packet that is never answered
inline constexpr std::uint32_t kErrorLimit = 10;

class BplusEngine final : public Engine {
public:
    enum class Phase : std::uint8_t {
        Command,   // 410: the host's first packet
        ParamsAck, // 411: our '+' waits for its acknowledgement
        Upload,    // 408
        Download,  // 409
        Finish,    // 412: last packets acknowledged, or an 'F' on its way
        Resend,    // 413: outstanding packets sent again after a resynchronisation
        Done,
    };

    BplusEngine(base::Link& link, FileSink& sink, HostFiles& files, Reporter& reporter,
                LinkState& state, const Options& opts = {});

    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    void cancel() override { cancelRequested_ = true; }
    bool outputWaiting() const override { return !out_.empty(); }
    void stop() override;
    bool finished() const override { return phase_ == Phase::Done && (out_.empty() || stuck_); }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    std::string_view phaseName() const override;
    int activityState() const override;
    bool endedQuietly() const override { return quiet_; }

    Phase phase() const { return phase_; }
    const Params& offered() const { return ours_; }

private:
    struct Outstanding {
        std::uint8_t digit;
        std::size_t dataBytes; // file bytes it carries
        std::vector<std::uint8_t> wire;
    };

    // Reading.
    void onEvent(Reader::Event ev);
    void onPacket();
    void readError(XferStatus k);
    void onAck(std::uint8_t digit);
    void acknowledged(std::size_t count);
    void ackError(XferStatus k);
    bool waitingForAcks() const;

    // The phases' packets.
    void command(std::span<const std::uint8_t> body);
    void params(std::span<const std::uint8_t> body);
    void paramsAcknowledged();
    void startDownload(std::span<const std::uint8_t> body);
    void download(std::span<const std::uint8_t> body);
    void fileInformation(std::span<const std::uint8_t> body);
    void restartFile();
    void completeDownload();
    void startUpload(std::span<const std::uint8_t> body);
    void openUpload();
    void hostPacketWhileSending(std::span<const std::uint8_t> body);

    // Output.
    bool produce();
    bool resumeStep();
    void beginResume();
    bool uploadStep();
    bool resendStep();
    void sendAck(std::uint8_t digit);
    void sendPacket(std::span<const std::uint8_t> body, std::size_t dataBytes = 0,
                    bool quoteAll = false);
    std::size_t queued() const { return out_.size() + link_.pending(); }

    // Ends.
    void fail(std::uint8_t reason, Result message, XferStatus shown = XferStatus::Aborting);
    void end(Result message);
    void closeFiles();
    void status(Result r);
    void xfer(XferStatus k);
    void arm(std::uint32_t ticks) { deadline_ = clock_ + ticks; }

    base::Link& link_;
    FileSink& sink_;
    HostFiles& files_;
    Reporter& reporter_;
    LinkState& state_;
    Params ours_;
    Params host_;

    Phase phase_ = Phase::Command;
    Phase resendReturn_ = Phase::Upload;
    Reader reader_;
    base::OutQueue out_;
    std::deque<Outstanding> outstanding_;
    std::size_t resendNext_ = 0;
    Progress progress_;
    Result result_ = Result::None;
    bool quiet_ = false;
    bool stuck_ = false;

    std::uint32_t clock_ = 0;
    std::uint32_t deadline_ = kReadTicks;
    std::uint32_t failLimit_ = 0;
    std::uint32_t doneAt_ = 0;
    bool cancelRequested_ = false;
    bool failing_ = false;
    Result failMessage_ = Result::None;
    bool nakSent_ = false;
    int resync_ = 0; // 1: ENQ ENQ sent, 2: the first answer was seen
    std::uint8_t resyncDigit_ = 0;
    int penalty_ = 0;
    int window_ = 1;

    // Download.
    std::string hostName_;
    bool fileOpen_ = false;
    std::int64_t mtime_ = 0;
    bool resumeCheck_ = false; // the CRC of the existing file is being computed
    bool resumeWait_ = false;  // our T/r waits for its acknowledgement
    std::uint64_t resumeLength_ = 0, resumeRead_ = 0;
    std::uint16_t resumeCrc_ = 0;
    std::vector<std::uint8_t> chunk_;

    // Upload.
    bool deciding_ = false; // the user is asked whether the host may have the file
    std::uint64_t offset_ = 0;
    bool endSent_ = false;
};

} // namespace telvora::transfer::bplus

namespace telvora::transfer::bplus {

// What the engine factory needs to make a B+ engine besides the common parts.
struct Context {
    LinkState& state;
    HostFiles& files;
    Options options;
};

} // namespace telvora::transfer::bplus
