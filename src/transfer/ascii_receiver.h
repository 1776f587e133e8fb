// ASCII receive: everything that arrives goes into a text file, with line-end conversions
// and an optional forced wrap, until the host sends NUL or EOT or the user cancels.
#pragma once
#include "transfer/engine_io.h"

#include <string>

namespace telvora::transfer {

// The receive options, program-wide: all off and column 0 when the program starts.
struct AsciiReceiveOptions {
    bool forceCrOnLf = false; // a CR is written as CR LF
    bool discardCr = false;
    bool discardLf = false;
    bool forceWrap = false;
    int wrapColumn = 0; // with forceWrap: CR LF after this many characters since the last LF
};

// Converts received bytes into what the file gets; stops at NUL or EOT.
class AsciiReceiveConverter {
public:
    explicit AsciiReceiveConverter(const AsciiReceiveOptions& o) : options_(o) {}
    // Appends the converted bytes to out; returns how many bytes were used, the ending
    // NUL or EOT included (ended() is then true; the bytes after it are not used).
    std::size_t convert(std::span<const std::uint8_t> bytes, std::string& out);
    bool ended() const { return ended_; }
    std::uint32_t lines() const { return lines_; }

private:
    AsciiReceiveOptions options_;
    int column_ = 0;
    std::uint32_t lines_ = 0;
    bool ended_ = false;
};

class AsciiReceiver : public Engine {
public:
    enum class Phase : std::uint8_t {
        Receive, // 400: bytes go to the file until NUL, EOT or a cancel
        Done,
    };
    // The file is named by info.name (the sink keeps it inside its directory).
    AsciiReceiver(base::Link& link, FileSink& sink, Reporter& reporter, FileInfo file,
                  AsciiReceiveOptions options);

    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override {}
    void cancel() override { cancelRequested_ = true; }
    void stop() override;
    bool finished() const override { return phase_ == Phase::Done; }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    std::string_view phaseName() const override;
    int activityState() const override { return phase_ == Phase::Done ? 10 : 400; }

private:
    bool open();
    void finish(Result r);

    base::Link& link_;
    FileSink& sink_;
    Reporter& reporter_;
    FileInfo file_;
    AsciiReceiveConverter converter_;
    Phase phase_ = Phase::Receive;
    Result result_ = Result::None;
    Progress progress_;
    bool opened_ = false;
    bool cancelRequested_ = false;
    std::string out_;
};

} // namespace telvora::transfer
