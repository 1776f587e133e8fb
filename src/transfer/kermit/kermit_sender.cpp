// Kermit sender: activity state 300.
#include "transfer/kermit/kermit_sender.h"

#include "transfer/kermit/attributes.h"
#include "transfer/kermit/data_codec.h"

#include <algorithm>
#include <cstring>

namespace telvora::transfer::kermit {

namespace {
constexpr int kRunState = 300;
// The wait for the answer to 'S': 6 seconds.
constexpr std::uint32_t kFirstWait = 108;
// Our TIME in the 'S', and the wait used when the receiver asks for none.
constexpr int kSenderTime = 6;
} // namespace

Sender::Sender(base::Link& link, FileSource& source, Reporter& reporter, const Options& opts)
    : KermitEngine(link, reporter, opts, kRunState), source_(source),
      ours_(ourSendInit(kSenderTime, opts.sevenBit, opts.extensions)) {
    reader_.setDetectParity(true);
}

std::string_view Sender::phaseName() const {
    switch (phase_) {
    case Phase::SendInit: return "SendInit";
    case Phase::FileHeader: return "FileHeader";
    case Phase::Attributes: return "Attributes";
    case Phase::Data: return "Data";
    case Phase::EndOfFile: return "EndOfFile";
    case Phase::EndOfBatch: return "EndOfBatch";
    }
    return "?";
}

bool Sender::start() {
    if (!openNext()) {
        status(1324, info_.name);
        end(kAbortedHere);
        return false;
    }
    sendPacket('S', 0, encodeSendInit(ours_));
    arm(kFirstWait);
    return true;
}

// The next name of the list; false when it cannot be opened.
bool Sender::openNext() {
    info_ = {};
    switch (source_.openNext(info_)) {
    case FileSource::Open::Opened:
        fileOpen_ = true;
        bufPos_ = bufLen_ = 0;
        readOffset_ = 0;
        eof_ = false;
        return true;
    case FileSource::Open::End: listEnded_ = true; return true;
    case FileSource::Open::Failed: return false;
    }
    return false;
}

void Sender::onPacket(const Packet& p) {
    if (phase_ == Phase::Data && windowed() && (p.type == 'Y' || p.type == 'N')) {
        if (cancelPending()) return abortByUser();
        return windowAnswer(p);
    }
    switch (p.type) {
    case 'Y':
        if (cancelPending()) return abortByUser();
        if (p.seq == seq_) acknowledged(p);
        break; // an ACK of another packet is stale: its packet went through long ago
    case 'N':
        if (cancelPending()) return abortByUser();
        if (p.seq == ((seq_ + 1) & 63)) {
            acknowledged(Packet{'Y', seq_, {}});
        } else if (p.seq == seq_) {
            if (!retry()) return;
            countError(XferStatus::NakReceived);
            resendLast();
            arm(waitTicks_ ? waitTicks_ : kFirstWait);
        }
        break;
    case 'E': remoteAborted(p); break;
    default: abort(1328, kErrType); break;
    }
}

void Sender::onTimeout() {
    if (cancelPending()) return abortByUser();
    if (phase_ == Phase::Data && !window_.empty()) {
        // The oldest packet not acknowledged goes again, counted against its own limit.
        if (!retry(window_.front().retries)) return;
        countError(XferStatus::TimedOut);
        queue(window_.front().packet);
        arm(waitTicks_);
        return;
    }
    if (!retry()) return;
    countError(XferStatus::TimedOut);
    resendLast();
    arm(waitTicks_ ? waitTicks_ : kFirstWait);
}

void Sender::acknowledged(const Packet& p) {
    retries_ = 0;
    seq_ = (seq_ + 1) & 63;
    if (progress_.status != XferStatus::Clear) xfer(XferStatus::Clear);
    switch (phase_) {
    case Phase::SendInit: {
        const SendInit theirs = parseSendInit(p.data);
        takeParameters(ours_, theirs);
        waitTicks_ = static_cast<std::uint32_t>(theirs.time > 0 ? theirs.time : kSenderTime) *
                     kTicksPerSecond;
        sendFileHeader();
        break;
    }
    case Phase::FileHeader: sendAttributes(); break;
    case Phase::Attributes:
    case Phase::Data: sendData(); break;
    case Phase::EndOfFile:
        status(1314, info_.name);
        source_.close();
        fileOpen_ = false;
        if (!openNext()) return abort(1324, kErrRead, info_.name);
        sendFileHeader();
        break;
    case Phase::EndOfBatch: end(kNormalEnd); return;
    }
    arm(waitTicks_);
}

void Sender::sendFileHeader() {
    progress_.blockCount = 0;
    progress_.errorCount = 0;
    if (listEnded_) {
        phase_ = Phase::EndOfBatch;
        sendPacket('B', seq_);
        return;
    }
    phase_ = Phase::FileHeader;
    progress_.fileName = info_.name;
    progress_.fileLength = info_.size;
    progress_.bytesDone = 0;
    reporter_.fileBegins(info_);
    std::vector<std::uint8_t> data;
    const auto* name = reinterpret_cast<const std::uint8_t*>(info_.name.data());
    encodeData({name, info_.name.size()}, agreed_.toPeer, capacity(), data);
    sendPacket('F', seq_, data);
}

// Length and date when the receiver takes them and they fit its packets (the date is
// left out first); otherwise the data begins.
void Sender::sendAttributes() {
    std::vector<std::uint8_t> data = encodeAttributes({info_.size, info_.mtime});
    if (data.size() > capacity()) data = encodeAttributes({info_.size, 0});
    if (!agreed_.attributes || data.empty() || data.size() > capacity()) return sendData();
    phase_ = Phase::Attributes;
    sendPacket('A', seq_, data);
}

// Keeps at least one repeat group's worth of bytes ahead; false on a read error.
bool Sender::fillBuffer() {
    if (eof_ || bufLen_ - bufPos_ >= kMaxRepeat) return true;
    std::memmove(buf_.data(), buf_.data() + bufPos_, bufLen_ - bufPos_);
    bufLen_ -= bufPos_;
    bufPos_ = 0;
    while (!eof_ && bufLen_ < buf_.size()) {
        const auto n = source_.read(readOffset_, std::span(buf_).subspan(bufLen_));
        if (!n) return false;
        if (*n == 0) eof_ = true;
        bufLen_ += *n;
        readOffset_ += *n;
    }
    return true;
}

void Sender::sendData() {
    if (windowed()) return fillWindow();
    if (!fillBuffer()) return abort(1324, kErrRead, info_.name);
    if (bufPos_ == bufLen_) {
        phase_ = Phase::EndOfFile;
        sendPacket('Z', seq_);
        return;
    }
    phase_ = Phase::Data;
    sendPacket('D', seq_, nextData());
}

std::vector<std::uint8_t> Sender::nextData() {
    std::vector<std::uint8_t> data;
    bufPos_ += encodeData(std::span(buf_).subspan(bufPos_, bufLen_ - bufPos_), agreed_.toPeer,
                          capacity(), data);
    progress_.bytesDone = readOffset_ - (bufLen_ - bufPos_);
    ++progress_.blockCount;
    return data;
}

// 'D' packets while the window has room, each with the next number; once the file is sent
// and every packet acknowledged, 'Z' (the window is empty again for what follows).
void Sender::fillWindow() {
    phase_ = Phase::Data;
    while (static_cast<int>(window_.size()) < agreed_.window) {
        if (!fillBuffer()) return abort(1324, kErrRead, info_.name);
        if (bufPos_ == bufLen_) break;
        InFlight f{seq_, {}, false, 0};
        appendPacket(f.packet, 'D', seq_, nextData(), agreed_.framing);
        queue(f.packet);
        window_.push_back(std::move(f));
        seq_ = (seq_ + 1) & 63;
    }
    if (window_.empty() && bufPos_ == bufLen_) {
        phase_ = Phase::EndOfFile;
        sendPacket('Z', seq_);
    }
}

Sender::InFlight* Sender::inWindow(int seq) {
    for (InFlight& f : window_)
        if (f.seq == seq) return &f;
    return nullptr;
}

// An answer while data packets of a window are out. An ACK frees its packet (the window
// moves on past the oldest acknowledged ones); a NAK sends only its packet again; a NAK
// of the number after the last one sent says everything sent has arrived.
void Sender::windowAnswer(const Packet& p) {
    InFlight* f = inWindow(p.seq);
    if (p.type == 'N' && !f && p.seq == seq_) {
        for (InFlight& each : window_)
            each.acked = true;
    } else if (p.type == 'N') {
        if (!f || f->acked) return;
        if (!retry(f->retries)) return;
        countError(XferStatus::NakReceived);
        queue(f->packet);
        arm(waitTicks_);
        return;
    } else if (f) {
        f->acked = true;
    } else {
        return; // an ACK of a packet freed long ago
    }
    while (!window_.empty() && window_.front().acked)
        window_.pop_front();
    if (progress_.status != XferStatus::Clear) xfer(XferStatus::Clear);
    arm(waitTicks_);
    fillWindow();
}

void Sender::onFinish() {
    if (fileOpen_) source_.close();
    fileOpen_ = false;
}

} // namespace telvora::transfer::kermit
