// ZModem sender: states 403 (ZSendHeader) and 404 (ZSendData).
#include "transfer/zmodem/zmodem_sender.h"

#include "transfer/zmodem/file_info.h"

#include <algorithm>
#include <utility>

namespace telvora::transfer::zmodem {

namespace {
constexpr std::uint8_t NAK = 0x15;
constexpr std::uint32_t kHandshakeTicks = 180; // per ZRQINIT, three tries
constexpr std::uint32_t kFileTicks = 1080;     // about a minute once a file is under way
constexpr int kHandshakeDone = 10;
// A second ZRINIT this soon after our ZFILE answers our ZRQINIT, not the ZFILE.
constexpr std::uint32_t kDuplicateInitTicks = 2 * kTicksPerSecond;
// Receivers repeat a ZRPOS while the stale stream still reaches them; the same position
// again this soon is such a repeat, not a new error.
constexpr std::uint32_t kRepeatedRepositionTicks = kTicksPerSecond;
} // namespace

Sender::Sender(base::Link& link, FileSource& source, Reporter& reporter, const Options& opts)
    : ZmodemEngine(link, reporter, opts), source_(source) {
    subpacket_ = opts.subpacketSize != 0 ? std::min(opts.subpacketSize, kMaxSubpacket)
                 : opts.baud < 4800      ? 256
                                         : 1024;
    sendHex(FrameType::ZRQINIT, 0);
    arm(kHandshakeTicks);
}

std::string_view Sender::phaseName() const {
    switch (phase()) {
    case Phase::SendHeader: return "ZSendHeader";
    case Phase::SendData: return "ZSendData";
    case Phase::Done: return "Done";
    }
    return "?";
}

std::size_t Sender::take(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !done_) {
        if (phase_ == Phase::SendData) {
            i += takeWhileStreaming(bytes.subspan(i));
            if (held_ || done_ || i == bytes.size()) return i;
            continue;
        }
        const bool handshake = counter_ < kHandshakeDone;
        if (handshake && headers_.hunting() && (bytes[i] == 'C' || bytes[i] == NAK)) {
            fallBack(); // an XModem/YModem receiver: the 'C' or NAK is left for YModem
            return i;
        }
        HeaderReader::Event ev;
        const auto chunk = handshake ? bytes.subspan(i, 1) : bytes.subspan(i);
        i += headers_.feed(chunk, ev);
        if (ev.result != HeaderReader::Result::None) onHeader(ev);
        if (std::exchange(dropInput_, false)) return bytes.size();
    }
    return i;
}

// Streaming: only a header start ('*' or CAN) matters. The header is read at once (a
// cancel acts at once) but answered only after the frame has been closed with ZCRCW.
std::size_t Sender::takeWhileStreaming(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    if (flag_ != Flag::Interrupted) {
        while (i < bytes.size() && bytes[i] != ZPAD && bytes[i] != CAN)
            ++i;
        if (i == bytes.size()) return i;
        flag_ = Flag::Interrupted;
    }
    if (held_) return i;
    HeaderReader::Event ev;
    i += headers_.feed(bytes.subspan(i), ev);
    if (ev.result == HeaderReader::Result::Cancelled) {
        onHeader(ev);
    } else if (ev.result == HeaderReader::Result::Header && isRepeatedReposition(ev.header)) {
        flag_ = Flag::Normal; // the stream it asks for is already under way: go on
        return bytes.size();  // and what came with it is as stale
    } else if (ev.result != HeaderReader::Result::None) {
        held_ = ev;
    }
    return i;
}

bool Sender::isRepeatedReposition(const Header& h) const {
    return h.type == FrameType::ZRPOS && repositionedTo_ == h.position() &&
           clock_ - repositionedAt_ < kRepeatedRepositionTicks;
}

void Sender::answerHeld() {
    if (phase_ != Phase::SendHeader || !held_) return;
    onHeader(*std::exchange(held_, std::nullopt));
    dropInput_ = false;
}

bool Sender::produce() {
    if (done_ || phase_ != Phase::SendData) return false;
    buf_.resize(subpacket_);
    const auto got = source_.read(offset_, buf_);
    if (!got) {
        sendSubpacket({}, FrameEnd::ZCRCW, form_);
        status(1324, info_.name); // "Transfer Aborted File Read Error  "
        flag_ = Flag::ReadError;
        phase_ = Phase::SendHeader;
        arm(kFileTicks);
        answerHeld();
        return true;
    }
    const std::size_t n = std::min(*got, subpacket_);
    if (offset_ + n > kLastPosition) {
        // A file that grew, or one of unknown length: stop before the positions wrap.
        abort(1324, tooLargeText(info_.name));
        return true;
    }
    FrameEnd end = FrameEnd::ZCRCG;
    if (n < subpacket_) {
        end = FrameEnd::ZCRCW; // end of file: the receiver's ZACK brings the ZEOF
        flag_ = Flag::EofSent;
        phase_ = Phase::SendHeader;
    } else if (flag_ == Flag::Interrupted) {
        end = FrameEnd::ZCRCW; // a header is coming: close the frame and read it
        flag_ = Flag::Normal;
        phase_ = Phase::SendHeader;
    }
    sendSubpacket({buf_.data(), n}, end, form_);
    offset_ += n;
    answerHeld();
    ++progress_.blockCount;
    // Shown progress: what has left, not what waits in the queues.
    const std::uint64_t waiting = queued() + link_.pending();
    progress_.bytesDone =
        std::max(progress_.resumeOffset, offset_ > waiting ? offset_ - waiting : 0);
    if (progress_.status != XferStatus::Clear) xfer(XferStatus::Clear);
    arm(kFileTicks);
    return true;
}

void Sender::onTick() {
    if (!expired()) return;
    if (phase_ == Phase::SendData) {
        xfer(XferStatus::TimedOut);
        abort(1313); // the line took nothing for a minute
        return;
    }
    if (!countError(XferStatus::TimedOut)) return;
    if (++counter_ < 4) {
        sendHex(FrameType::ZRQINIT, 0);
        arm(kHandshakeTicks);
    } else {
        abort(1313); // "Transfer Aborted Timed Out"
    }
}

void Sender::onCancel() {
    xfer(XferStatus::Aborting);
    abort(1316); // "Transfer Aborted by User"
}

void Sender::onFinish() {
    closeFile();
}

void Sender::onHeader(const HeaderReader::Event& ev) {
    using enum FrameType;
    if (ev.result == HeaderReader::Result::Bad) {
        if (!countError(XferStatus::BadCrc)) return;
        sendHex(ZNAK, 0);
        last_ = ZNAK;
        return;
    }
    if (ev.result == HeaderReader::Result::Cancelled) {
        xfer(XferStatus::RemoteAborted);
        abort(1312); // "Transfer Aborted by Remote "
        return;
    }
    counter_ = kHandshakeDone;
    const Header& h = ev.header;
    switch (h.type) {
    case ZRINIT: onReceiverInit(h); break;
    case ZACK: onAck(h); break;
    case ZRPOS: onReposition(h); break;
    case ZSKIP:
        closeFile();
        status(1325); // "Remote Skipped File"
        sendNextFile();
        break;
    case ZNAK: resendLast(); break;
    case ZABORT:
    case ZFERR:
        sendHex(ZFIN, 0);
        last_ = ZFIN;
        xfer(XferStatus::RemoteAborted);
        status(1312);
        break;
    case ZFIN:
        sendRaw(std::array<std::uint8_t, 2>{'O', 'O'});
        finish();
        break;
    case ZCRC: break;
    case ZCHALLENGE:
        sendHex(ZACK, h.position());
        last_ = ZACK;
        break;
    case ZFILE:
        sendHex(ZACK, static_cast<std::uint32_t>(offset_));
        last_ = ZACK;
        break;
    default:
        xfer(XferStatus::RemoteAborted);
        abort(1312);
        break;
    }
}

void Sender::onReceiverInit(const Header& h) {
    esc_.setEscapeControls((h.zf0() & ESCCTL) != 0);
    form_ = opts_.crc32 && (h.zf0() & CANFC32) ? HeaderForm::Bin32 : HeaderForm::Bin16;
    if (fileOpen_ && last_ == FrameType::ZFILE) {
        // Receivers answer ZRQINIT and also announce themselves on start: a second ZRINIT
        // right after our ZFILE is that echo. A later one means the ZFILE was lost.
        if (clock_ - fileHeaderSentAt_ >= kDuplicateInitTicks) sendFileHeader();
        return;
    }
    if (fileOpen_) {
        const bool complete = last_ == FrameType::ZEOF;
        closeFile();
        if (complete)
            status(1314, info_.name); // "Transfer Complete - "
        else
            status(1325); // the receiver moved on before the end: the file was not sent
    }
    sendNextFile();
}

void Sender::onAck(const Header& h) {
    if (!fileOpen_) return;
    switch (flag_) {
    case Flag::Normal:
    case Flag::Interrupted:
        if (last_ != FrameType::ZDATA) return; // no subpacket of ours awaits this answer
        noteReceiverAt(h.position());
        offset_ = h.position();
        sendData();
        return;
    case Flag::EofSent:
        progress_.bytesDone = offset_;
        sendHex(FrameType::ZEOF, static_cast<std::uint32_t>(offset_));
        last_ = FrameType::ZEOF;
        break;
    case Flag::ReadError:
        sendHex(FrameType::ZFERR, 0);
        last_ = FrameType::ZFERR;
        break;
    }
    flag_ = Flag::Normal;
}

void Sender::onReposition(const Header& h) {
    if (!fileOpen_) return;
    const std::uint32_t position = h.position();
    // What else waits in the input was sent before the receiver saw our new data: as
    // the ZModem document's senders do, flush it.
    dropInput_ = true;
    if (repositionedTo_ == position && clock_ - repositionedAt_ < kRepeatedRepositionTicks) return;
    repositionedTo_ = position;
    repositionedAt_ = clock_;
    flag_ = Flag::Normal;
    noteReceiverAt(position);
    if (last_ == FrameType::ZFILE)
        progress_.resumeOffset = position; // the receiver already has this much
    else if (!countError(XferStatus::Reposition))
        return;
    // The byte count follows the receiver's position, so the ZEOF carries the true end.
    offset_ = position;
    sendData();
}

void Sender::resendLast() {
    using enum FrameType;
    if (!countError(XferStatus::NakReceived)) return;
    switch (last_) {
    case ZACK:
    case ZRPOS:
    case ZEOF: sendHex(last_, static_cast<std::uint32_t>(offset_)); break;
    case ZFILE: sendFileHeader(); break;
    case ZNAK:
    case ZABORT:
    case ZFIN:
    case ZFERR: sendHex(last_, 0); break;
    default: break;
    }
}

// The receiver has more of the file than it ever had: data gets through.
void Sender::noteReceiverAt(std::uint64_t position) {
    if (position <= receiverHas_) return;
    receiverHas_ = position;
    progressed();
}

void Sender::sendNextFile() {
    repositionedTo_.reset();
    receiverHas_ = 0;
    progressed();
    flag_ = Flag::Normal;
    offset_ = 0;
    arm(kFileTicks);
    FileInfo info;
    const FileSource::Open opened = source_.openNext(info);
    if (opened == FileSource::Open::Opened) progress_ = Progress{};
    switch (opened) {
    case FileSource::Open::End:
        sendHex(FrameType::ZFIN, 0);
        last_ = FrameType::ZFIN;
        return;
    case FileSource::Open::Failed:
        status(1324, info.name); // "Transfer Aborted File Read Error  "
        abort(0);
        return;
    case FileSource::Open::Opened: break;
    }
    fileOpen_ = true;
    info_ = info;
    if (info.size && *info.size > kLastPosition) {
        // Refused before the ZFILE: the receiver never starts a file it could not finish.
        abort(1324, tooLargeText(info.name)); // "Transfer Aborted File Read Error  "
        return;
    }
    progress_.fileName = info.name;
    progress_.fileLength = info.size;
    reporter_.fileBegins(info);
    fileHeader_ = buildFileInfo(info);
    sendFileHeader();
}

void Sender::sendFileHeader() {
    sendBin(Header::flags(FrameType::ZFILE, ZCRECOV), form_);
    sendSubpacket(fileHeader_, FrameEnd::ZCRCW, form_);
    last_ = FrameType::ZFILE;
    fileHeaderSentAt_ = clock_;
}

void Sender::sendData() {
    sendBin(Header::at(FrameType::ZDATA, static_cast<std::uint32_t>(offset_)), form_);
    last_ = FrameType::ZDATA;
    flag_ = Flag::Normal;
    phase_ = Phase::SendData;
    arm(kFileTicks);
}

void Sender::closeFile() {
    if (!fileOpen_) return;
    source_.close();
    fileOpen_ = false;
}

} // namespace telvora::transfer::zmodem
