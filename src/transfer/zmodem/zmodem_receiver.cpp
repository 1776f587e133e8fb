// ZModem receiver: states 405 (ZRecvHeader), 406 (ZRecvData) and 407 (ZAttention).
#include "transfer/zmodem/zmodem_receiver.h"

#include "transfer/zmodem/file_info.h"

#include <algorithm>

namespace telvora::transfer::zmodem {

namespace {
constexpr std::uint32_t kInitTicks = 180;  // per ZRINIT before the handshake
constexpr std::uint32_t kHeaderTicks = 90; // waiting for the next header
constexpr std::uint32_t kDataTicks = 180;  // waiting for the next subpacket
constexpr std::uint32_t kClosingTicks = 9; // waiting for "OO" after our ZFIN
constexpr int kHandshakeDone = 10;
constexpr int kLastRetry = 15;
// Commands inside the attention string: a break of 5 ticks, a pause of 18 ticks.
constexpr std::uint8_t kAttentionBreak = 0xFD;
constexpr std::uint8_t kAttentionPause = 0xFE;
constexpr std::uint32_t kBreakTicks = 5;
constexpr std::uint32_t kPauseTicks = 18;

bool isLineEndOrFlow(std::uint8_t c) {
    c &= 0x7f;
    return c == CR || c == LF || c == XON || c == XOFF;
}
} // namespace

Receiver::Receiver(base::Link& link, FileSink& sink, Reporter& reporter, const Options& opts)
    : ZmodemEngine(link, reporter, opts), sink_(sink) {
    sendInit();
    arm(kInitTicks);
}

std::string_view Receiver::phaseName() const {
    switch (phase()) {
    case Phase::RecvHeader: return "ZRecvHeader";
    case Phase::RecvData: return "ZRecvData";
    case Phase::Attention: return "ZAttention";
    case Phase::Done: return "Done";
    }
    return "?";
}

std::size_t Receiver::take(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !done_) {
        const auto rest = bytes.subspan(i);
        if (phase_ == Phase::Attention) return i; // the string goes out first
        if (phase_ == Phase::RecvData) {
            SubpacketReader::Result r;
            i += data_.feed(rest, r);
            if (r != SubpacketReader::Result::None) onSubpacket(r);
        } else if (last_ == FrameType::ZFIN && !cancelSent_) {
            return i + takeClosing(rest);
        } else {
            HeaderReader::Event ev;
            i += headers_.feed(rest, ev);
            if (ev.result != HeaderReader::Result::None) onHeader(ev);
        }
    }
    return i;
}

// After our ZFIN: "OO" ends the session; any other byte is not ours and stays untaken.
std::size_t Receiver::takeClosing(std::span<const std::uint8_t> bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == 'O') {
            if (++closingOs_ == 2) {
                finish();
                return k + 1;
            }
        } else if (!isLineEndOrFlow(bytes[k])) {
            finish();
            return k;
        }
    }
    return bytes.size();
}

void Receiver::onHeader(const HeaderReader::Event& ev) {
    using enum FrameType;
    if (ev.result == HeaderReader::Result::Cancelled) return remoteCancelled();
    if (cancelSent_) return; // our cancel is on its way; only the sender's CANs matter
    if (ev.result == HeaderReader::Result::Bad) {
        if (!countError(XferStatus::NakReceived)) return;
        if (++counter_ > kLastRetry) return abort(1322); // "... Error Count Exceeded"
        sendHexLast(ZNAK, 0);
        return;
    }
    const Header& h = ev.header;
    if (h.type != ZRQINIT) counter_ = kHandshakeDone;
    arm(kHeaderTicks);
    switch (h.type) {
    case ZRINIT:
    case ZABORT:
    case ZFERR:
        status(1312); // "Transfer Aborted by Remote "
        finish();
        break;
    case ZSINIT:
        esc_.setEscapeControls((h.zf0() & TESCCTL) != 0);
        readData(ZSINIT, ev.form, kDataTicks);
        break;
    case ZFILE:
        progress_.blockCount = 0;
        progress_.errorCount = 0;
        progressed();
        readData(ZFILE, ev.form, kDataTicks);
        break;
    case ZSKIP:
        closeFile(false);
        sendInit();
        break;
    case ZRQINIT: sendInit(); break;
    case ZNAK:
        xfer(XferStatus::NakReceived);
        resendLast();
        break;
    case ZFIN:
        closeFile(false);
        sendHexLast(ZFIN, 0);
        closingOs_ = 0;
        counter_ = kHandshakeDone;
        arm(kClosingTicks);
        break;
    case ZDATA: onData(h, ev.form); break;
    case ZEOF: onEndOfFile(h); break;
    default: break; // ZCOMMAND and the rest are not for a receiver like this one
    }
}

void Receiver::onData(const Header& h, HeaderForm form) {
    if (!fileOpen_) return;
    if (h.position() != bytesDone_) {
        // Data from elsewhere than our last good byte would leave a hole or overwrite
        // good data: ask again from where the file really ends.
        if (!countError(XferStatus::Reposition)) return;
        dataOwner_ = FrameType::ZDATA;
        dataError();
        return;
    }
    readData(FrameType::ZDATA, form, kDataTicks);
}

void Receiver::onEndOfFile(const Header& h) {
    if (!fileOpen_) return sendInit(); // a repeated ZEOF: the file is already closed
    if (h.position() != bytesDone_) return sendHexLast(FrameType::ZRPOS, bytesDone_);
    const std::string name = info_.name;
    if (!closeFile(true)) {
        sendHexLast(FrameType::ZFERR, 0);
        status(1319); // "Transfer Aborted File Write Error  "
        return;
    }
    sendInit();
    status(1314, name); // "Transfer Complete - "
}

void Receiver::onSubpacket(SubpacketReader::Result r) {
    using R = SubpacketReader::Result;
    arm(kDataTicks);
    switch (r) {
    case R::None: return;
    case R::Cancelled: return remoteCancelled();
    case R::BadCrc:
    case R::TooLong:
        if (countError(XferStatus::BadCrc)) dataError();
        return;
    case R::BadEscape:
        if (countError(XferStatus::PacketType)) dataError();
        return;
    case R::End: break;
    }
    if (progress_.status != XferStatus::Clear) xfer(XferStatus::Clear);
    if (dataOwner_ == FrameType::ZSINIT) {
        const auto d = data_.data();
        const auto nul = std::find(d.begin(), d.end(), std::uint8_t{0});
        const auto n =
            std::min<std::size_t>(static_cast<std::size_t>(nul - d.begin()), kMaxAttention);
        attention_.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n));
        sendHexLast(FrameType::ZACK, 0);
        phase_ = Phase::RecvHeader;
        return;
    }
    if (dataOwner_ == FrameType::ZFILE) return onFileInfo();
    if (!writeData()) return;
    switch (data_.end()) {
    case FrameEnd::ZCRCE: phase_ = Phase::RecvHeader; break;
    case FrameEnd::ZCRCG: data_.start(dataForm_, kMaxSubpacket); break;
    case FrameEnd::ZCRCQ:
        sendHex(FrameType::ZACK, static_cast<std::uint32_t>(bytesDone_));
        data_.start(dataForm_, kMaxSubpacket);
        break;
    case FrameEnd::ZCRCW:
        sendHexLast(FrameType::ZACK, bytesDone_);
        arm(kHeaderTicks);
        phase_ = Phase::RecvHeader;
        break;
    }
}

void Receiver::onFileInfo() {
    const auto info = parseFileInfo(data_.data());
    if (info && info->size && *info->size > kLastPosition) {
        // Refused before anything is created: the file could not be carried whole.
        return abort(1326, tooLargeText(info->name)); // "... File Creation Error  "
    }
    if (!info) {
        if (countError(XferStatus::PacketType)) dataError();
        return;
    }
    arm(kHeaderTicks);
    phase_ = Phase::RecvHeader;
    if (fileOpen_) {
        // The sender repeats the ZFILE of the file we hold: tell it again where we are.
        if (info->name == info_.name) return sendHexLast(FrameType::ZRPOS, bytesDone_);
        closeFile(false);
    }
    openFile(*info);
}

void Receiver::openFile(const FileInfo& info) {
    FileSink::Request req{info, true, std::nullopt};
    FileSink::Opened o = sink_.open(req);
    if (o.outcome == FileSink::Outcome::Resumed && (!info.size || o.offset > *info.size)) {
        // A local file longer than the incoming one (or one we cannot compare) is another
        // file, never the start of this one: name it afresh by the sink's rules.
        sink_.close(std::nullopt, 0);
        req.checkExisting = false;
        o = sink_.open(req);
    }
    switch (o.outcome) {
    case FileSink::Outcome::Failed:
        sendHexLast(FrameType::ZFERR, 0);
        status(1319); // "Transfer Aborted File Write Error  "
        return;
    case FileSink::Outcome::AlreadyComplete:
        sendHexLast(FrameType::ZSKIP, 0);
        status(1317, o.name.empty() ? info.name : o.name); // "... Already Exists - "
        return;
    case FileSink::Outcome::Resumed:
        bytesDone_ = o.offset;
        xfer(XferStatus::Resuming);
        break;
    case FileSink::Outcome::Created: bytesDone_ = 0; break;
    }
    fileOpen_ = true;
    info_ = info;
    info_.name = o.name;
    if (o.renamed) status(1310, o.name); // "File Renamed - "
    progress_.fileName = o.name;
    progress_.fileLength = info.size;
    progress_.bytesDone = progress_.resumeOffset = bytesDone_;
    reporter_.fileBegins(info_);
    sendHexLast(FrameType::ZRPOS, bytesDone_);
}

bool Receiver::writeData() {
    const auto d = data_.data();
    if (d.empty()) return true;
    if (bytesDone_ + d.size() > kLastPosition) {
        // A sender that did not say how long the file is: stop before the positions wrap.
        abort(1319, tooLargeText(info_.name)); // "Transfer Aborted File Write Error  "
        return false;
    }
    if (!sink_.write(d)) {
        sendHexLast(FrameType::ZFERR, 0);
        status(1319); // "Transfer Aborted File Write Error  "
        arm(kHeaderTicks);
        phase_ = Phase::RecvHeader;
        return false;
    }
    bytesDone_ += d.size();
    progressed();
    progress_.bytesDone = bytesDone_;
    ++progress_.blockCount;
    return true;
}

// A subpacket went wrong (or never came): ask again from the last good byte.
void Receiver::dataError() {
    arm(kHeaderTicks);
    headers_.reset();
    phase_ = Phase::RecvHeader;
    if (dataOwner_ != FrameType::ZDATA) return sendHexLast(FrameType::ZNAK, 0);
    if (attention_.empty()) return sendHexLast(FrameType::ZRPOS, bytesDone_);
    phase_ = Phase::Attention;
    attentionPos_ = 0;
    attentionWaiting_ = false;
    runAttention();
}

void Receiver::remoteCancelled() {
    abort(cancelRequested_ ? 1316 : 1312);
}

void Receiver::resendLast() {
    using enum FrameType;
    switch (last_) {
    case ZRQINIT:
    case ZRINIT: sendInit(); break;
    case ZACK:
    case ZRPOS:
    case ZEOF: sendHexLast(last_, bytesDone_); break;
    case ZFILE:
    case ZDATA: break;
    case ZABORT:
    case ZFIN:
        if (cancelRequested_) status(1316); // a cancel stays a cancel, whatever came before
        finish();
        break;
    default: sendHexLast(last_, 0); break;
    }
}

void Receiver::onTick() {
    if (phase_ == Phase::Attention) return runAttention();
    if (!expired()) return;
    if (!countError(XferStatus::TimedOut)) return;
    if (phase_ == Phase::RecvData) return dataError();
    ++counter_;
    if (counter_ < kHandshakeDone) {
        if (counter_ >= 4) return fallBack(); // three ZRINITs unanswered: try YModem
        sendInit();
        arm(kInitTicks);
    } else if (counter_ <= kLastRetry) {
        resendLast();
        arm(kHeaderTicks);
    } else {
        abort(1313); // "Transfer Aborted Timed Out"
    }
}

void Receiver::onCancel() {
    if (phase_ == Phase::Attention) {
        cancelHandled_ = false; // the attention string always goes out whole
        return;
    }
    phase_ = Phase::RecvHeader;
    xfer(XferStatus::Aborting);
    if (counter_ < kHandshakeDone) return abort(1316);
    sendCancel();
    last_ = FrameType::ZABORT;
    cancelSent_ = true;
    arm(kHeaderTicks);
}

void Receiver::onFinish() {
    closeFile(false);
}

void Receiver::runAttention() {
    while (attentionPos_ < attention_.size()) {
        const auto c = static_cast<std::uint8_t>(attention_[attentionPos_]);
        if (attentionWaiting_) {
            if (clock_ < attentionUntil_) return;
            if (c == kAttentionBreak && opts_.lineBreak) opts_.lineBreak(false);
            attentionWaiting_ = false;
            ++attentionPos_;
            continue;
        }
        if (c == kAttentionBreak || c == kAttentionPause) {
            if (c == kAttentionBreak && opts_.lineBreak) opts_.lineBreak(true);
            attentionUntil_ = clock_ + (c == kAttentionBreak ? kBreakTicks : kPauseTicks);
            attentionWaiting_ = true;
            return;
        }
        const auto end = attention_.find_first_of("\xFD\xFE", attentionPos_);
        const std::size_t stop = end == std::string::npos ? attention_.size() : end;
        sendRaw({reinterpret_cast<const std::uint8_t*>(attention_.data()) + attentionPos_,
                 stop - attentionPos_});
        attentionPos_ = stop;
    }
    sendHexLast(FrameType::ZRPOS, bytesDone_);
    arm(kHeaderTicks);
    phase_ = Phase::RecvHeader;
}

void Receiver::sendInit() {
    const std::uint8_t flags = CANFDX | CANOVIO | CANBRK | (opts_.crc32 ? CANFC32 : 0);
    sendHex(Header::flags(FrameType::ZRINIT, flags));
    last_ = FrameType::ZRINIT;
}

void Receiver::sendHexLast(FrameType t, std::uint32_t position) {
    sendHex(t, position);
    last_ = t;
}

void Receiver::readData(FrameType owner, HeaderForm form, std::uint32_t ticks) {
    dataOwner_ = owner;
    dataForm_ = form;
    data_.start(form, kMaxSubpacket);
    phase_ = Phase::RecvData;
    arm(ticks);
}

bool Receiver::closeFile(bool complete) {
    if (!fileOpen_) return true;
    fileOpen_ = false;
    return sink_.close(complete ? std::optional<std::uint64_t>(bytesDone_) : std::nullopt,
                       info_.mtime);
}

} // namespace telvora::transfer::zmodem
