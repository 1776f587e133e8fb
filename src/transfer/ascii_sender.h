// ASCII send: a text file typed into the line line by line, with the session's pacing:
// between characters a wait for the echo or a pause, between lines a wait for a prompt
// or a pause. No protocol: the engine ends at the end of the file.
#pragma once
#include "transfer/engine_io.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace telvora::transfer {

// Longest line read from the file at once; a longer line goes on as the next line.
inline constexpr std::size_t kAsciiMaxLine = 2049;

// A wait of n tenths of a second in ticks (18 ticks a second, truncated): 5 gives 9.
constexpr int tenthsToTicks(int tenths) {
    return tenths <= 0 ? 0 : tenths * 18 / 10;
}

struct AsciiSendOptions {
    enum class Wait : std::uint8_t { None = 0, Received = 1, Tenths = 2 };
    bool discardCr = false;
    bool discardLf = false;
    Wait lineWait = Wait::None;
    std::string prompt; // line wait for received characters: the bytes (notation expanded)
    int lineWaitTenths = 10;
    Wait charWait = Wait::None; // Received = the echo of each character
    int charWaitTenths = 10;
};

// Splits a file into lines: CR dropped with discardCr; with discardLf an LF ends a
// non-empty line unstored and is skipped on an empty one, else it is stored and ends it.
class AsciiLineReader {
public:
    AsciiLineReader(FileSource& source, bool discardCr, bool discardLf)
        : source_(source), discardCr_(discardCr), discardLf_(discardLf) {}
    enum class Read : std::uint8_t { Line, End, Error };
    Read next(std::string& line);

private:
    // The next byte of the file, or -1 at its end, -2 on a read error.
    int nextByte();

    FileSource& source_;
    bool discardCr_;
    bool discardLf_;
    std::array<std::uint8_t, 4096> buf_{};
    std::size_t have_ = 0;
    std::size_t at_ = 0;
    std::uint64_t offset_ = 0;
};

class AsciiSender : public Engine {
public:
    enum class Phase : std::uint8_t {
        NextLine,   // 350: waits for an empty transmit queue, reads and starts a line
        EchoWait,   // 360: the last character's echo lets the next one go
        CharPause,  // 370: the next character leaves when the pause has passed
        PromptWait, // 380: the prompt must arrive before the next line
        LinePause,  // 390: the next line leaves when the pause has passed
        Done,
    };
    // Received bytes the engine does not take as a prompt (shown on the terminal screen).
    using Shown = std::function<void(std::span<const std::uint8_t>)>;

    AsciiSender(base::Link& link, FileSource& source, Reporter& reporter, AsciiSendOptions options,
                Shown shown = nullptr);

    std::size_t feed(std::span<const std::uint8_t> bytes) override;
    base::Step pump() override;
    void tick() override;
    void cancel() override;
    void stop() override;
    bool finished() const override { return phase_ == Phase::Done; }
    Result result() const override { return result_; }
    const Progress& progress() const override { return progress_; }
    std::string_view phaseName() const override;
    int activityState() const override;
    Phase phase() const { return phase_; }

private:
    bool start();
    base::Step nextLine();
    // Writes what fits of the line from pos_; true when all of it is out.
    bool writeRest();
    bool sendOneChar();
    void lineWait();
    void finish(Result r);

    base::Link& link_;
    Reporter& reporter_;
    AsciiSendOptions options_;
    Shown shown_;
    AsciiLineReader reader_;
    FileSource& source_;
    bool started_ = false;
    bool cancelRequested_ = false;
    bool charDue_ = false; // the next character may go as soon as the link has room
    Phase phase_ = Phase::NextLine;
    Result result_ = Result::None;
    Progress progress_;
    std::string line_;
    std::size_t pos_ = 0;      // next byte of line_ to write
    std::size_t promptAt_ = 0; // bytes of the prompt matched so far
    std::uint8_t lastSent_ = 0;
    long now_ = 0;
    long deadline_ = 0;
};

} // namespace telvora::transfer
