// The B+ engine: packet reading, the acknowledgement window and the phases.
#include "transfer/bplus/bplus_engine.h"

#include "base/crc16.h"
#include "transfer/bplus/file_information.h"
#include "transfer/disk_file.h"
#include "transfer/file_naming.h"

#include <algorithm>
#include <string>

namespace telvora::transfer::bplus {

namespace {
// Output waiting before feed stops taking input (the owner pumps first).
constexpr std::size_t kOutLimit = 8 * 1024;
// No new packet while more than this waits for the line.
constexpr std::size_t kQueueLow = 128;
// Errors allowed while our own 'F' packet is on its way.
constexpr std::uint32_t kFailingErrorLimit = 3;
// How long the last bytes may wait for a line that takes nothing.
constexpr std::uint32_t kDrainTicks = 5 * kTicksPerSecond;
// Failure reasons.
constexpr std::uint8_t kAbandoned = 'A', kFileError = 'E', kCannotCreate = 'C', kNotFound = 'M',
                       kUnknown = 'N';

// Sequence digits run '0' to '9' and wrap, so this gives the digit before d: '5' gives '4', and
// '0' gives ('0' - '0' + 9) % 10 = 9, so '9'.
std::uint8_t previousDigit(std::uint8_t d) {
    return static_cast<std::uint8_t>('0' + (d - '0' + 9) % 10);
}

// The bytes are copied into the string one for one, with no decoding.
std::string textOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}
} // namespace

// The block size we offer depends on the session's baud. Window and check come from LinkState, so
// values negotiated in an earlier '+' exchange carry over to this transfer. The reader starts
// inside a packet because the auto-start detector has already claimed the DLE 'B'.
BplusEngine::BplusEngine(base::Link& link, FileSink& sink, HostFiles& files, Reporter& reporter,
                         LinkState& state, const Options& opts)
    : link_(link), sink_(sink), files_(files), reporter_(reporter), state_(state) {
    ours_.bs = blockUnitsForBaud(opts.baudIndex);
    window_ = state_.window;
    reader_.setCheck(state_.check);
    reader_.startInPacket();
}

std::string_view BplusEngine::phaseName() const {
    switch (phase_) {
    case Phase::Command: return "Command";
    case Phase::ParamsAck: return "ParamsAck";
    case Phase::Upload: return "Upload";
    case Phase::Download: return "Download";
    case Phase::Finish: return "Finish";
    case Phase::Resend: return "Resend";
    case Phase::Done: return "Done";
    }
    return "?";
}

// The numbers are the activity states noted on each Phase; Finish and Done share 412.
int BplusEngine::activityState() const {
    switch (phase_) {
    case Phase::Upload: return 408;
    case Phase::Download: return 409;
    case Phase::Command: return 410;
    case Phase::ParamsAck: return 411;
    case Phase::Finish:
    case Phase::Done: return 412;
    case Phase::Resend: return 413;
    }
    return 410;
}

// --- the engine contract ------------------------------------------------------------------

std::size_t BplusEngine::feed(std::span<const std::uint8_t> bytes) {
    // Input stops at Done, during the resume check, or once kOutLimit bytes of our output wait.
    // The count returned tells the caller how many bytes were taken, and it offers the rest again
    // after pumping.
    std::size_t i = 0;
    // While the resume check reads the old file, the host waits for its answer.
    while (i < bytes.size() && phase_ != Phase::Done && !resumeCheck_ && out_.size() < kOutLimit)
        onEvent(reader_.see(bytes[i++]));
    return i;
}

base::Step BplusEngine::pump() {
    // A cancel becomes an 'F' packet here rather than in tick. It is ignored while an 'F' is
    // already on its way or after Done.
    if (cancelRequested_ && !failing_ && phase_ != Phase::Done) {
        cancelRequested_ = false;
        fail(kAbandoned, Result::UserAborted);
    }
    bool wrote = out_.flush(link_);
    // While the user is still being asked about an upload, each pump asks the host-files object
    // again.
    if (deciding_) openUpload();
    if (resumeCheck_) {
        resumeStep(); // one disk chunk per call: a large old file takes many calls
        wrote |= out_.flush(link_);
        return base::Step::Busy;
    }
    // New packets are produced only when the queue is empty, so one packet's bytes at most wait in
    // out_ beyond what the link holds.
    while (out_.empty() && phase_ != Phase::Done && produce())
        wrote |= out_.flush(link_);
    if (finished()) return base::Step::Done;
    // Idle only when nothing was written this call; an active resume check always counts as busy.
    return wrote || resumeCheck_ ? base::Step::Busy : base::Step::Idle;
}

void BplusEngine::tick() {
    ++clock_;
    if (phase_ == Phase::Done) {
        // After Done, stuck_ becomes true once kDrainTicks pass. finished() then reports true even
        // if the line never takes the last bytes.
        stuck_ = clock_ - doneAt_ >= kDrainTicks;
        return;
    }
    if (cancelRequested_) return; // pump acts on it
    if (failing_ && clock_ >= failLimit_) {
        // Nobody answers our 'F': four DLEs end it for a host still reading a packet.
        out_.clear();
        link_.discardOutput();
        const std::uint8_t dles[] = {kDle, kDle, kDle, kDle};
        out_.append(dles);
        end(failMessage_);
        return;
    }
    // The host waits on us during the resume check and while the user decides, so neither counts
    // against the deadline.
    if (clock_ < deadline_ || resumeCheck_ || deciding_) return;
    // A timeout drops any half-read packet. It is then counted as an acknowledgement error (ENQ
    // ENQ) or a read error (NAK), depending on what we wait for.
    reader_.reset();
    if (waitingForAcks())
        ackError(XferStatus::TimedOut);
    else
        readError(XferStatus::TimedOut);
}

void BplusEngine::stop() {
    out_.clear();
    // stop after Done only clears the queue: end or paramsAcknowledged already closed or never
    // opened files.
    if (phase_ == Phase::Done) return; // the files were closed at the end
    closeFiles();
    phase_ = Phase::Done;
    doneAt_ = clock_;
}

// --- reading ------------------------------------------------------------------------------

bool BplusEngine::waitingForAcks() const {
    // Upload and Resend count as waiting even with nothing outstanding, so a timeout there sends
    // ENQ ENQ rather than a NAK.
    return !outstanding_.empty() || phase_ == Phase::Resend || phase_ == Phase::Upload;
}

void BplusEngine::onEvent(Reader::Event ev) {
    switch (ev) {
    case Reader::Event::None: return;
    case Reader::Event::Packet: onPacket(); return;
    case Reader::Event::BadCheck:
        readError(state_.check == Check::Crc ? XferStatus::BadCrc : XferStatus::BadChecksum);
        return;
    case Reader::Event::TooLong: readError(XferStatus::PacketType); return;
    case Reader::Event::Ack: onAck(reader_.digit()); return;
    // The reader's Wait event only pushes the deadline out, by the longer upload time while
    // acknowledgements are due.
    case Reader::Event::Wait: arm(waitingForAcks() ? kUploadTicks : kReadTicks); return;
    case Reader::Event::Enq:
        // The host lost track: tell it the last packet we accepted.
        sendAck(state_.lastAccepted);
        return;
    case Reader::Event::Nak:
    case Reader::Event::Etx:
        if (waitingForAcks()) ackError(XferStatus::NakReceived);
        return;
    }
}

void BplusEngine::onPacket() {
    const std::uint8_t digit = reader_.digit();
    const auto body = reader_.body();
    // A host 'F' packet skips both sequence checks, so its failure is acted on whatever digit it
    // carries.
    const bool failure = !body.empty() && body[0] == 'F';
    // Example: with lastAccepted '3', a packet numbered '3' is only acknowledged again. A packet
    // with any digit other than nextDigit() is a BadBlockNumber error.
    if (!failure && digit == state_.lastAccepted) {
        sendAck(digit); // a repeat: our acknowledgement was lost
        return;
    }
    if (!failure && digit != state_.nextDigit()) {
        readError(XferStatus::BadBlockNumber);
        return;
    }
    state_.lastAccepted = state_.digit = digit;
    // A good packet lets the next read error send a NAK again.
    nakSent_ = false;
    xfer(XferStatus::Clear);
    arm(kReadTicks);
    switch (phase_) {
    case Phase::Command: command(body); break;
    case Phase::ParamsAck:
        // The host went on: it has our '+'.
        outstanding_.clear();
        paramsAcknowledged();
        break;
    case Phase::Download:
        // Our T/r is in outstanding_. Clearing it and calling acknowledged(0) runs only the
        // empty-queue branch, which completes the resume wait.
        if (resumeWait_) { // the host answered our T/r with its next packet
            outstanding_.clear();
            acknowledged(0);
        }
        download(body);
        break;
    case Phase::Upload:
    case Phase::Finish:
    case Phase::Resend: hostPacketWhileSending(body); break;
    case Phase::Done: break;
    }
}

// Errors over the limit give up. While our own 'F' is already failing, the limit is
// kFailingErrorLimit and the transfer ends with the saved failure message.
void BplusEngine::readError(XferStatus k) {
    xfer(k);
    ++progress_.errorCount;
    reader_.reset();
    if (progress_.errorCount > (failing_ ? kFailingErrorLimit : kErrorLimit)) {
        if (failing_)
            end(failMessage_);
        else
            fail(kAbandoned, Result::TimedOut);
        return;
    }
    // Once the link is negotiated one NAK between good packets is enough.
    if (!state_.negotiated || !nakSent_) {
        out_.append(kNak);
        nakSent_ = true;
    }
    arm(kReadTicks);
}

// An acknowledgement of the oldest outstanding packet retires one; one naming the second retires
// both. After our ENQ ENQ (resync_ 1), the first answer moves resync_ to 2 and is remembered, and
// an identical second answer is dropped.
void BplusEngine::onAck(std::uint8_t digit) {
    if (outstanding_.empty()) return;
    if (resync_ == 2 && digit == resyncDigit_) { // the second half of the answer
        resync_ = 0;
        return;
    }
    const bool afterResync = resync_ == 1;
    resync_ = afterResync ? 2 : 0;
    resyncDigit_ = digit;
    if (digit == outstanding_[0].digit) {
        acknowledged(1);
    } else if (outstanding_.size() >= 2 && digit == outstanding_[1].digit) {
        acknowledged(2);
    } else if (afterResync && digit == previousDigit(outstanding_[0].digit)) {
        // The host has none of them: all go again.
        penalty_ += 3;
        if (penalty_ > 11) window_ = 1;
        if (phase_ != Phase::Resend) resendReturn_ = phase_;
        phase_ = Phase::Resend;
        resendNext_ = 0;
    }
}

// Data bytes count as done only when their packet is acknowledged. resendNext_ is lowered with
// each pop so it keeps pointing at the same packet after the front is removed.
void BplusEngine::acknowledged(std::size_t count) {
    for (std::size_t i = 0; i < count && !outstanding_.empty(); ++i) {
        progress_.bytesDone += outstanding_.front().dataBytes;
        outstanding_.pop_front();
        penalty_ = std::max(0, penalty_ - 1);
        if (resendNext_ > 0) --resendNext_;
    }
    xfer(XferStatus::Clear);
    arm(phase_ == Phase::Upload ? kUploadTicks : kReadTicks);
    // The branches below act only once nothing is outstanding: a finished resend returns to its
    // phase, our '+' completes negotiation, Finish ends, and a T/r wait completes.
    if (!outstanding_.empty()) return;
    if (phase_ == Phase::Resend) phase_ = resendReturn_; // nothing left to send again
    if (phase_ == Phase::ParamsAck) {
        paramsAcknowledged();
    } else if (phase_ == Phase::Finish) {
        end(failing_ ? failMessage_ : Result::Complete);
    } else if (resumeWait_) {
        resumeWait_ = false;
        progress_.bytesDone = resumeLength_;
        progress_.blockCount = static_cast<std::uint32_t>(resumeLength_ / state_.blockSize);
    }
}

void BplusEngine::ackError(XferStatus k) {
    xfer(k);
    ++progress_.errorCount;
    const std::uint32_t limit = failing_ ? kFailingErrorLimit : kErrorLimit;
    if (progress_.errorCount > limit) {
        // In Finish, running out of errors ends at once with TimedOut instead of sending an 'F'
        // after the last packets.
        if (failing_ || phase_ == Phase::Finish)
            end(failing_ ? failMessage_ : Result::TimedOut);
        else
            fail(kAbandoned, Result::TimedOut);
        return;
    }
    const std::uint8_t enqs[] = {kEnq, kEnq};
    out_.append(enqs);
    resync_ = 1;
    arm(kReadTicks);
}

// --- packets from the host ----------------------------------------------------------------

void BplusEngine::command(std::span<const std::uint8_t> body) {
    // An empty body gets type 0 and falls through to the unknown-packet failure.
    const std::uint8_t type = body.empty() ? 0 : body[0];
    if (type == '+') return params(body);
    // T/D and T/U need at least two bytes; the file name is taken from the fourth byte on, and is
    // empty if there is none.
    if (type == 'T' && body.size() >= 2 && body[1] == 'D') return startDownload(body);
    if (type == 'T' && body.size() >= 2 && body[1] == 'U') return startUpload(body);
    if (type == 'F') {
        sendAck(state_.lastAccepted);
        // A host 'F' while awaiting a command is acknowledged and ends the session, without an 'F'
        // of our own.
        return end(Result::RemoteAborted);
    }
    fail(kUnknown, Result::UnknownPacket, XferStatus::PacketType);
}

void BplusEngine::params(std::span<const std::uint8_t> body) {
    // The host's '+' is acknowledged first, then our own '+' follows as a new packet.
    sendAck(state_.lastAccepted);
    host_ = decodeParams(body);
    // Every control byte is quoted in our '+': the host does not know our set yet.
    sendPacket(encodeParams(ours_), 0, true);
    phase_ = Phase::ParamsAck;
    arm(kReadTicks);
}

void BplusEngine::paramsAcknowledged() {
    // The negotiated check takes effect in the reader only from here; packets until now were read
    // with the old one.
    state_.negotiate(ours_, host_);
    reader_.setCheck(state_.check);
    // A parameter exchange ends with Done and no result; quiet_ lets endedQuietly report it.
    quiet_ = true;
    phase_ = Phase::Done;
    doneAt_ = clock_;
}

void BplusEngine::startDownload(std::span<const std::uint8_t> body) {
    hostName_ = body.size() > 3 ? textOf(body.subspan(3)) : std::string();
    progress_.fileName = safeBaseName(hostName_);
    phase_ = Phase::Download;
    // Resume is tried only when downloadResume is at least 2 and the host-files object finds the
    // file already there. Otherwise the file is created afresh and the T/D acknowledged at once.
    if (state_.downloadResume >= 2) {
        if (const auto length = files_.openExisting(hostName_)) {
            resumeCheck_ = true;
            resumeLength_ = *length;
            resumeRead_ = 0;
            resumeCrc_ = 0xFFFF;
            return; // pump reads the old file, then sends T/r
        }
    }
    restartFile();
    // If creation failed, fail has already sent an 'F', so no acknowledgement follows.
    if (phase_ != Phase::Download) return;
    sendAck(state_.lastAccepted);
}

// Creates the download afresh (a new file, or the old one overwritten).
void BplusEngine::restartFile() {
    // Any file already open is closed first, so a 'T' 'f' packet can start the same download again
    // from zero.
    if (fileOpen_) sink_.close(std::nullopt, 0);
    fileOpen_ = false;
    FileSink::Request req;
    req.info.name = hostName_;
    const FileSink::Opened o = sink_.open(req);
    if (o.outcome != FileSink::Outcome::Created) {
        fail(kCannotCreate, Result::CreateError);
        return;
    }
    fileOpen_ = true;
    progress_.fileName = o.name;
    progress_.bytesDone = progress_.resumeOffset = 0;
    progress_.blockCount = 0;
    FileInfo info;
    info.name = o.name;
    reporter_.fileBegins(info);
}

void BplusEngine::beginResume() {
    resumeCheck_ = false;
    FileSink::Request req;
    req.info.name = hostName_;
    req.offset = resumeLength_;
    const FileSink::Opened o = sink_.open(req);
    // On success no acknowledgement goes out: our T/r packet answers the T/D, and the host's next
    // packet answers the T/r.
    if (o.outcome != FileSink::Outcome::Resumed) { // the old file went away: start afresh
        restartFile();
        if (phase_ == Phase::Download) sendAck(state_.lastAccepted);
        return;
    }
    fileOpen_ = true;
    progress_.fileName = o.name;
    progress_.resumeOffset = resumeLength_;
    progress_.fileLength = resumeLength_;
    // Length and CRC are sent in decimal: a 2048-byte file with CRC 4660 gives the body "Tr2048
    // 4660 ".
    std::string text =
        "Tr" + std::to_string(resumeLength_) + ' ' + std::to_string(resumeCrc_) + ' ';
    const std::vector<std::uint8_t> bodyBytes(text.begin(), text.end());
    sendPacket(bodyBytes);
    resumeWait_ = true;
    xfer(XferStatus::Resuming);
    FileInfo info;
    info.name = o.name;
    info.size = resumeLength_;
    reporter_.fileBegins(info);
    arm(kReadTicks);
}

void BplusEngine::download(std::span<const std::uint8_t> body) {
    const std::uint8_t type = body.empty() ? 0 : body[0];
    const std::uint8_t what = body.size() >= 2 ? body[1] : 0;
    if (type == 'N') {
        // The byte after 'N' begins the data. It is written before the acknowledgement, so a
        // failed write sends an 'F' instead of telling the host it arrived.
        if (!sink_.write(body.subspan(1))) return fail(kFileError, Result::WriteError);
        progress_.bytesDone += body.size() - 1;
        ++progress_.blockCount;
        sendAck(state_.lastAccepted);
    } else if (type == 'F') {
        sendAck(state_.lastAccepted);
        end(Result::RemoteAborted);
    } else if (type == 'T' && what == 'C') {
        completeDownload();
    } else if (type == 'T' && what == 'I') {
        // File information that arrives after data blocks is shown as Resuming.
        if (progress_.blockCount > 0) xfer(XferStatus::Resuming);
        sendAck(state_.lastAccepted);
        fileInformation(body);
    } else if (type == 'T' && what == 'f') {
        restartFile();
        if (phase_ == Phase::Download) sendAck(state_.lastAccepted);
    } else {
        fail(kUnknown, Result::UnknownPacket, XferStatus::PacketType);
    }
}

void BplusEngine::fileInformation(std::span<const std::uint8_t> body) {
    // Only the fields the packet holds replace earlier values.
    const FileInformation info = parseFileInformation(body);
    if (info.length) progress_.fileLength = *info.length;
    if (info.mtime) mtime_ = *info.mtime;
}

void BplusEngine::completeDownload() {
    // The flag is cleared before close, so a failed close is not closed a second time by fail's
    // closeFiles.
    fileOpen_ = false;
    // A resumed file may have been longer than what the host sent in all.
    if (!sink_.close(sink_.position(), mtime_)) return fail(kFileError, Result::WriteError);
    sendAck(state_.lastAccepted);
    end(Result::Complete);
}

void BplusEngine::startUpload(std::span<const std::uint8_t> body) {
    // The T/U is acknowledged before the file is looked up; a missing file then answers with an
    // 'F'.
    sendAck(state_.lastAccepted);
    hostName_ = body.size() > 3 ? textOf(body.subspan(3)) : std::string();
    progress_.fileName = safeBaseName(hostName_);
    openUpload();
}

// Opens the file the host asked for; while the user decides, pump asks again.
void BplusEngine::openUpload() {
    FileInfo info;
    const HostFiles::Upload u = files_.openUpload(hostName_, info);
    // While the answer is Asking, deciding_ stays set; pump calls again, and tick holds back the
    // timeout.
    deciding_ = u == HostFiles::Upload::Asking;
    if (deciding_) return;
    if (u != HostFiles::Upload::Opened) return fail(kNotFound, Result::NotFound);
    progress_.fileName = info.name;
    progress_.fileLength = info.size;
    progress_.sending = true;
    reporter_.fileBegins(info);
    phase_ = Phase::Upload;
    offset_ = 0;
    // chunk_ is sized to the negotiated block size, so each 'N' packet carries at most one block.
    chunk_.resize(state_.blockSize);
    arm(kUploadTicks);
}

void BplusEngine::hostPacketWhileSending(std::span<const std::uint8_t> body) {
    sendAck(state_.lastAccepted);
    if (!body.empty() && body[0] == 'F') {
        outstanding_.clear();
        end(failing_ ? failMessage_ : Result::RemoteAborted);
    }
}

// --- output -------------------------------------------------------------------------------

bool BplusEngine::produce() {
    if (phase_ == Phase::Upload) return uploadStep();
    if (phase_ == Phase::Resend) return resendStep();
    return false;
}

// One bounded piece of the old file's CRC per call.
bool BplusEngine::resumeStep() {
    chunk_.resize(kDiskChunk);
    const auto n = files_.readExisting(chunk_);
    if (!n || *n == 0 || resumeRead_ + *n > resumeLength_) {
        if (n && resumeRead_ == resumeLength_) {
            beginResume();
        } else { // unreadable or changing under us: start afresh
            resumeCheck_ = false;
            restartFile();
            if (phase_ == Phase::Download) sendAck(state_.lastAccepted);
        }
        // The return tells pump whether output is waiting.
        return !out_.empty();
    }
    // The CRC is chained across chunks from the 0xFFFF set in startDownload.
    resumeCrc_ = base::crc16(std::span(chunk_.data(), *n), resumeCrc_);
    resumeRead_ += *n;
    return true;
}

bool BplusEngine::uploadStep() {
    // No packet after 'T' 'C', none while the window is full (with window 2, a third waits for an
    // acknowledgement), and none while more than kQueueLow bytes wait.
    if (endSent_ || outstanding_.size() >= static_cast<std::size_t>(window_) ||
        queued() > kQueueLow)
        return false;
    chunk_.resize(state_.blockSize);
    const auto n = files_.readUpload(offset_, chunk_);
    if (!n) {
        fail(kFileError, Result::ReadError, XferStatus::UartError);
        return true;
    }
    if (*n == 0) {
        const std::uint8_t done[] = {'T', 'C'};
        sendPacket(done);
        endSent_ = true;
        reporter_.statusLine(messageId(Result::Complete), progress_.fileName);
        // The result is set before the 'T' 'C' is acknowledged, so end(Complete) from acknowledged
        // finds it equal and shows no second status line.
        result_ = Result::Complete;
        phase_ = Phase::Finish;
        return true;
    }
    std::vector<std::uint8_t> body;
    body.reserve(*n + 1);
    body.push_back('N');
    body.insert(body.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(*n));
    // The data count rides with the packet; bytesDone grows only when it is acknowledged.
    sendPacket(body, *n);
    offset_ += *n;
    ++progress_.blockCount;
    arm(kUploadTicks);
    return true;
}

bool BplusEngine::resendStep() {
    if (queued() > kQueueLow) return false;
    if (resendNext_ < outstanding_.size()) {
        // The stored wire bytes are sent again unchanged, with the same digit and quoting.
        out_.append(outstanding_[resendNext_++].wire);
        return true;
    }
    // After the last packet the phase returns and the reader starts clean for the host's answers.
    phase_ = resendReturn_;
    reader_.reset();
    arm(kReadTicks);
    return true;
}

void BplusEngine::sendAck(std::uint8_t digit) {
    const std::uint8_t ack[] = {kDle, digit};
    out_.append(ack);
}

void BplusEngine::sendPacket(std::span<const std::uint8_t> body, std::size_t dataBytes,
                             bool quoteAll) {
    // Each packet takes the next digit. Its encoded bytes are kept until acknowledged so a resend
    // repeats them exactly.
    const std::uint8_t digit = state_.nextDigit();
    state_.digit = digit;
    Outstanding o{digit, dataBytes, {}};
    QuoteTable all;
    all.add(kQuoteEverything);
    // quoteAll is used only for our '+': every control byte is quoted because the host does not
    // yet know our set.
    encodePacket(o.wire, digit, body, state_.check, quoteAll ? all : state_.quotes);
    out_.append(o.wire);
    outstanding_.push_back(std::move(o));
}

// --- ends ---------------------------------------------------------------------------------

void BplusEngine::fail(std::uint8_t reason, Result message, XferStatus shown) {
    xfer(shown);
    // Packets in flight are dropped, not resent. Our 'F' then becomes the only packet awaiting
    // acknowledgement, and that acknowledgement ends the transfer in Finish.
    outstanding_.clear();
    resync_ = 0;
    closeFiles();
    failing_ = true;
    deciding_ = false;
    failMessage_ = message;
    resumeCheck_ = resumeWait_ = false;
    const std::uint8_t body[] = {'F', reason};
    sendPacket(body);
    arm(kReadTicks);
    // tick ends the session with four DLEs if nothing answers by failLimit_.
    failLimit_ = clock_ + kFailTicks;
    phase_ = Phase::Finish;
}

void BplusEngine::end(Result message) {
    // No status line for None, or for the result already shown by uploadStep or status.
    if (message != Result::None && message != result_) status(message);
    closeFiles();
    phase_ = Phase::Done;
    doneAt_ = clock_;
}

void BplusEngine::closeFiles() {
    // closeFiles runs on every end, including failures, and also closes the host files.
    if (fileOpen_) sink_.close(std::nullopt, 0); // a partial download is kept as it is
    fileOpen_ = false;
    files_.closeAll();
}

void BplusEngine::status(Result r) {
    result_ = r;
    reporter_.statusLine(messageId(r), progress_.fileName);
}

void BplusEngine::xfer(XferStatus k) {
    progress_.status = k;
    reporter_.xferStatus(k);
}

} // namespace telvora::transfer::bplus
