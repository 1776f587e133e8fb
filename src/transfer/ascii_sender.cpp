/*
 * Sends a text file line by line with the session's pacing. AsciiLineReader reads the file 4096
 * bytes at a time and splits it into lines. pump opens the source on its first call and drives the
 * phases: NextLine reads and writes lines, whole or one character at a time. feed answers the echo
 * and prompt waits from received data and passes the other bytes to the Shown callback. tick
 * advances the clock that ends both kinds of pause. finish closes the source and reports the
 * result.
 */
#include "transfer/ascii_sender.h"

namespace telvora::transfer {

namespace {
constexpr std::uint8_t kCr = 0x0d;
constexpr std::uint8_t kLf = 0x0a;
// Lines started per pump call: bounds one call's work while keeping the line full.
constexpr int kLinesPerPump = 64;
} // namespace

// When the buffer is used up, the next block is read at offset_, the file position after the last
// read.
int AsciiLineReader::nextByte() {
    if (at_ == have_) {
        const auto n = source_.read(offset_, buf_);
        if (!n) return -2;
        if (*n == 0) return -1;
        have_ = *n;
        at_ = 0;
        offset_ += *n;
    }
    return buf_[at_++];
}

AsciiLineReader::Read AsciiLineReader::next(std::string& line) {
    line.clear();
    // A line stops at kAsciiMaxLine bytes; the rest of it comes back as the next line.
    while (line.size() < kAsciiMaxLine) {
        const int b = nextByte();
        if (b == -2) return Read::Error;
        if (b == -1) break;
        if (b == kCr && discardCr_) continue;
        if (b == kLf && discardLf_) {
            // With discardLf a leading LF is skipped, so blank lines vanish: "a\n\nb" gives "a"
            // and "b".
            if (line.empty()) continue;
            break;
        }
        line.push_back(static_cast<char>(b));
        if (b == kLf) break;
    }
    // End comes only when nothing was read, so a last line without an LF is still sent.
    return line.empty() ? Read::End : Read::Line;
}

AsciiSender::AsciiSender(base::Link& link, FileSource& source, Reporter& reporter,
                         AsciiSendOptions options, Shown shown)
    : link_(link), reporter_(reporter), options_(std::move(options)), shown_(std::move(shown)),
      reader_(source, options_.discardCr, options_.discardLf), source_(source) {}

bool AsciiSender::start() {
    started_ = true;
    FileInfo info;
    const auto opened = source_.openNext(info);
    progress_.fileName = info.name;
    if (opened != FileSource::Open::Opened) {
        finish(Result::NotFound);
        return false;
    }
    progress_.fileLength = info.size;
    reporter_.fileBegins(info);
    return true;
}

base::Step AsciiSender::pump() {
    if (phase_ == Phase::Done) return base::Step::Done;
    if (!started_ && !start()) return base::Step::Done;
    if (cancelRequested_) {
        link_.discardOutput();
        finish(Result::UserAborted);
        return base::Step::Done;
    }
    switch (phase_) {
    case Phase::NextLine: return nextLine();
    case Phase::EchoWait:
    case Phase::CharPause:
        // A character goes only when it is due; when the link has no room, it stays due for the
        // next pump.
        if (charDue_ && sendOneChar())
            return phase_ == Phase::Done ? base::Step::Done : base::Step::Busy;
        return base::Step::Idle;
    case Phase::PromptWait:
    case Phase::LinePause:
    case Phase::Done: break;
    }
    return phase_ == Phase::Done ? base::Step::Done : base::Step::Idle;
}

base::Step AsciiSender::nextLine() {
    // Goes on to the next line within one call only while no pacing wait has begun.
    for (int n = 0; n < kLinesPerPump && phase_ == Phase::NextLine; ++n) {
        // A line left half written by an earlier call is finished first.
        if (pos_ < line_.size()) {
            // A line longer than the transmit queue: the rest waits for room.
            if (!writeRest()) return base::Step::Idle;
            progress_.bytesDone += line_.size();
            lineWait();
            continue;
        }
        // Line pacing follows what actually left the port.
        if (link_.pending() > 0) return base::Step::Idle;
        switch (reader_.next(line_)) {
        case AsciiLineReader::Read::End: finish(Result::Complete); return base::Step::Done;
        case AsciiLineReader::Read::Error: finish(Result::ReadError); return base::Step::Done;
        case AsciiLineReader::Read::Line: break;
        }
        ++progress_.errorCount; // shown as "Line Count:"
        pos_ = 0;
        if (options_.charWait == AsciiSendOptions::Wait::None) {
            // A partial write returns Busy; the next call goes on from pos_ in the branch above,
            // and the line's bytes are counted once all of them are out.
            if (!writeRest()) return base::Step::Busy;
            progress_.bytesDone += line_.size();
            lineWait();
        } else {
            phase_ = options_.charWait == AsciiSendOptions::Wait::Received ? Phase::EchoWait
                                                                           : Phase::CharPause;
            charDue_ = true;
            // The first character goes at once; if the link is full, charDue_ stays set and pump
            // tries again.
            sendOneChar();
            return base::Step::Busy;
        }
    }
    return phase_ == Phase::Done ? base::Step::Done : base::Step::Busy;
}

bool AsciiSender::writeRest() {
    const auto* data = reinterpret_cast<const std::uint8_t*>(line_.data());
    pos_ += link_.write({data + pos_, line_.size() - pos_});
    return pos_ == line_.size();
}

bool AsciiSender::sendOneChar() {
    const auto b = static_cast<std::uint8_t>(line_[pos_]);
    if (link_.write({&b, 1}) != 1) return false; // stays due until the link has room
    charDue_ = false;
    lastSent_ = b;
    ++pos_;
    ++progress_.bytesDone;
    // The character wait is not applied after the last character; the line wait follows instead.
    if (pos_ == line_.size()) {
        lineWait();
    } else if (options_.charWait == AsciiSendOptions::Wait::Received) {
        phase_ = Phase::EchoWait;
    } else {
        phase_ = Phase::CharPause;
        // With tenthsToTicks, 5 tenths gives a deadline 9 ticks ahead; 0 makes the character due
        // on the next tick.
        deadline_ = now_ + tenthsToTicks(options_.charWaitTenths);
    }
    return true;
}

void AsciiSender::lineWait() {
    line_.clear();
    pos_ = 0;
    // A Received line wait with an empty prompt falls through to NextLine, as if there were no
    // wait.
    if (options_.lineWait == AsciiSendOptions::Wait::Received && !options_.prompt.empty()) {
        promptAt_ = 0;
        phase_ = Phase::PromptWait;
    } else if (options_.lineWait == AsciiSendOptions::Wait::Tenths) {
        deadline_ = now_ + tenthsToTicks(options_.lineWaitTenths);
        phase_ = Phase::LinePause;
    } else {
        phase_ = Phase::NextLine;
    }
}

std::size_t AsciiSender::feed(std::span<const std::uint8_t> bytes) {
    std::size_t shownFrom = 0;
    for (std::size_t i = 0; i < bytes.size() && phase_ != Phase::Done; ++i) {
        const std::uint8_t b = bytes[i];
        if (phase_ == Phase::EchoWait) {
            // Only the echo of the last byte sent lets the next one go; other bytes are ignored.
            // The charDue_ check keeps a repeated echo from sending a second character while the
            // first still waits for room.
            if (!charDue_ && b == lastSent_) {
                charDue_ = true;
                sendOneChar();
            }
        } else if (phase_ == Phase::PromptWait) {
            // Every byte received during PromptWait is withheld from the screen, matched or not;
            // what came before it in the chunk is passed on first.
            if (shown_ && i > shownFrom) shown_(bytes.subspan(shownFrom, i - shownFrom));
            shownFrom = i + 1; // prompt bytes are not shown
            const auto& p = options_.prompt;
            if (b == static_cast<std::uint8_t>(p[promptAt_])) {
                ++promptAt_;
            } else {
                // Tested again as a possible start: "> " after ">" is still found.
                promptAt_ = b == static_cast<std::uint8_t>(p[0]) ? 1 : 0;
            }
            // Once the whole prompt has matched, the rest of the chunk is shown and the next line
            // may go.
            if (promptAt_ == p.size()) phase_ = Phase::NextLine;
        }
    }
    if (shown_ && bytes.size() > shownFrom) shown_(bytes.subspan(shownFrom));
    return bytes.size();
}

void AsciiSender::tick() {
    ++now_;
    if (phase_ == Phase::CharPause && now_ >= deadline_) charDue_ = true;
    if (phase_ == Phase::LinePause && now_ >= deadline_) phase_ = Phase::NextLine;
}

void AsciiSender::cancel() {
    cancelRequested_ = true;
}

void AsciiSender::stop() {
    if (phase_ != Phase::Done) finish(Result::UserAborted);
}

// Closes the source on every ending, a failed start included.
void AsciiSender::finish(Result r) {
    source_.close();
    phase_ = Phase::Done;
    result_ = r;
    reporter_.statusLine(messageId(r), progress_.fileName);
}

std::string_view AsciiSender::phaseName() const {
    switch (phase_) {
    case Phase::NextLine: return "NextLine";
    case Phase::EchoWait: return "EchoWait";
    case Phase::CharPause: return "CharPause";
    case Phase::PromptWait: return "PromptWait";
    case Phase::LinePause: return "LinePause";
    case Phase::Done: return "Done";
    }
    return "?";
}

int AsciiSender::activityState() const {
    switch (phase_) {
    case Phase::NextLine: return 350;
    case Phase::EchoWait: return 360;
    case Phase::CharPause: return 370;
    case Phase::PromptWait: return 380;
    case Phase::LinePause: return 390;
    case Phase::Done: return 10;
    }
    return 10;
}

} // namespace telvora::transfer
