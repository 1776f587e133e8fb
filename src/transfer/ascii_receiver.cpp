/*
 * Turns received bytes into text-file contents and stores them through the file sink.
 * AsciiReceiveConverter applies the CR and LF options and the forced wrap, counts lines and stops
 * at the first NUL or EOT. AsciiReceiver opens the sink on its first feed or pump and writes each
 * chunk's converted bytes in one call. It ends on NUL or EOT, a failed write, a cancel seen by
 * pump, or stop, and finish closes the file and reports the result on the status line.
 */
#include "transfer/ascii_receiver.h"

namespace telvora::transfer {

namespace {
constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kLf = 0x0a;
constexpr std::uint8_t kCr = 0x0d;
} // namespace

// The column counts ordinary characters since the last LF or forced wrap; a CR does not reset it.
// With wrapColumn 80, CR LF follows the 80th character.
std::size_t AsciiReceiveConverter::convert(std::span<const std::uint8_t> bytes, std::string& out) {
    std::size_t i = 0;
    while (i < bytes.size() && !ended_) {
        const std::uint8_t b = bytes[i++];
        switch (b) {
        case kNul:
        // The NUL or EOT is counted in the returned count but never written.
        case kEot: ended_ = true; break;
        case kCr:
            if (!options_.discardCr) {
                out.push_back('\r');
                if (options_.forceCrOnLf) out.push_back('\n');
            }
            break;
        case kLf:
            if (!options_.discardLf) out.push_back('\n');
            // An LF resets the column and counts a line even when it is discarded.
            column_ = 0;
            ++lines_;
            break;
        default:
            out.push_back(static_cast<char>(b));
            ++column_;
            // A wrap column of 0 disables the wrap even with forceWrap on.
            if (options_.forceWrap && options_.wrapColumn > 0 && column_ >= options_.wrapColumn) {
                out.append("\r\n");
                column_ = 0;
                ++lines_;
            }
        }
    }
    return i;
}

AsciiReceiver::AsciiReceiver(base::Link& link, FileSink& sink, Reporter& reporter, FileInfo file,
                             AsciiReceiveOptions options)
    : link_(link), sink_(sink), reporter_(reporter), file_(std::move(file)), converter_(options) {}

// opened_ is set first, so a failed open is not tried again; the name reported is the one the sink
// chose, when it gave one.
bool AsciiReceiver::open() {
    opened_ = true;
    FileSink::Request req;
    req.info = file_;
    const auto made = sink_.open(req);
    progress_.fileName = made.name.empty() ? file_.name : made.name;
    if (made.outcome != FileSink::Outcome::Created && made.outcome != FileSink::Outcome::Resumed) {
        finish(Result::CreateError);
        return false;
    }
    FileInfo shown = file_;
    shown.name = progress_.fileName;
    reporter_.fileBegins(shown);
    return true;
}

std::size_t AsciiReceiver::feed(std::span<const std::uint8_t> bytes) {
    if (phase_ == Phase::Done) return bytes.size();
    // A sink that could not be opened has already finished the engine, and the bytes are
    // swallowed.
    if (!opened_ && !open()) return bytes.size();
    out_.clear();
    const std::size_t used = converter_.convert(bytes, out_);
    progress_.bytesDone += used;
    // The line count is carried in errorCount.
    progress_.errorCount = converter_.lines(); // shown as "Line Count:"
    // Every write is checked: a full disk ends the transfer with 1319, never as done.
    if (!out_.empty() &&
        !sink_.write({reinterpret_cast<const std::uint8_t*>(out_.data()), out_.size()})) {
        finish(Result::WriteError);
        return bytes.size();
    }
    if (converter_.ended()) finish(Result::Complete);
    return bytes.size(); // what follows NUL or EOT is dropped
}

base::Step AsciiReceiver::pump() {
    if (phase_ == Phase::Done) return base::Step::Done;
    if (!opened_ && !open()) return base::Step::Done;
    // A cancel is only acted on here, on the next pump.
    if (cancelRequested_) {
        link_.discardOutput();
        finish(Result::UserAborted);
        return base::Step::Done;
    }
    return base::Step::Idle;
}

void AsciiReceiver::stop() {
    if (phase_ != Phase::Done) finish(Result::UserAborted);
}

void AsciiReceiver::finish(Result r) {
    phase_ = Phase::Done;
    // A file that was never created is not closed. A failed close turns Complete into WriteError;
    // every other result stays as it is.
    if (opened_ && r != Result::CreateError && !sink_.close(std::nullopt, 0) &&
        r == Result::Complete) {
        r = Result::WriteError;
    }
    result_ = r;
    reporter_.statusLine(messageId(r), progress_.fileName);
}

std::string_view AsciiReceiver::phaseName() const {
    return phase_ == Phase::Done ? "Done" : "Receive";
}

} // namespace telvora::transfer
