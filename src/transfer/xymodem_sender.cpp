// The XModem/YModem sender: answers the receiver's requests with blocks, EOT and, for
// YModem, the block 0 that names each file and the empty block 0 that ends the batch.
#include "transfer/xymodem_sender.h"

#include <algorithm>

namespace telvora::transfer::xy {

// Plain XModem sends small blocks; XModem-1k, XModem-crc and both YModems send large ones, and
// that size stays fixed for the whole transfer.
Sender::Sender(Protocol protocol, base::Link& link, FileSource& source, Reporter& reporter)
    : EngineBase(protocol, link, reporter), source_(source) {
    blockSize_ = protocol == Protocol::XModem ? kSmallBlock : kLargeBlock;
}

bool Sender::start() {
    // The first-request deadline is armed before the file is opened; when opening fails, end()
    // follows at once.
    arm(kFirstRequestWait);
    phase_ = Phase::AwaitRequest;
    if (openNextFile()) return true;
    // An empty list returns End, for which openNextFile says nothing, so a read error is reported
    // here unless result_ already holds a result (a failed open has already named its file).
    if (result_ == Result::None) say(messageId(Result::ReadError));
    end(Phase::Ended);
    return false;
}

bool Sender::openNextFile() {
    FileInfo info;
    switch (source_.openNext(info)) {
    case FileSource::Open::Opened: break;
    case FileSource::Open::End: return false;
    case FileSource::Open::Failed: say(messageId(Result::ReadError), info.name); return false;
    }
    file_ = info;
    fileOpen_ = true;
    dataDone_ = false;
    offset_ = 0;
    // Numbering restarts for each file. sendNextBlock increments before encoding, so the first
    // data block goes out as 1 and number 0 stays with the YModem header.
    blockNumber_ = 0;
    progress_ = Progress{};
    progress_.fileName = file_.name;
    progress_.fileLength = file_.size;
    reporter_.fileBegins(file_);
    return true;
}

std::size_t Sender::feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        if (ended_) break;
        onByte(b);
    }
    // Each byte is answered first and the output is flushed once. Every byte counts as consumed,
    // including those after the engine has ended.
    flush();
    return bytes.size();
}

void Sender::onByte(std::uint8_t b) {
    // A single CAN aborts at once. Output queued both in the link and in out_ is dropped, so
    // nothing more follows the receiver's cancel.
    if (b == CAN) {
        link_.discardOutput();
        out_.clear();
        closeFiles();
        say(messageId(Result::RemoteAborted));
        end(Phase::Ended);
        return;
    }
    // 'G' counts as a request only in YModem-g; elsewhere it is ignored like any other stray byte.
    const bool request = b == WantCrc || b == NAK || (b == WantG && isG());
    const std::size_t queued = out_.size();
    const bool streaming = phase_ == Phase::Streaming;
    answer(b, request);
    // Whatever answers the receiver's reply waits out its purge (holdOutput_), the
    // start of a YModem-g stream too.
    if (out_.size() > queued || (!streaming && phase_ == Phase::Streaming)) holdOutput_ = true;
}

void Sender::answer(std::uint8_t b, bool request) {
    switch (phase_) {
    case Phase::AwaitRequest:
        if (request) onRequest(b);
        break;
    case Phase::AwaitHeaderAck:
        // YModem-g moves straight to streaming on ACK or 'G'. Plain YModem still waits for a
        // separate 'C' or NAK before sending data.
        if (b == ACK || (b == WantG && isG())) {
            if (isG()) {
                phase_ = Phase::Streaming;
            } else {
                phase_ = Phase::AwaitDataRequest;
                arm(kReplyWait);
            }
        } else if (b == NAK || b == WantCrc) {
            resendPacket(); // block 0 was damaged on the way
            countError(XferStatus::NakReceived);
        }
        break;
    case Phase::AwaitDataRequest:
        if (request) {
            setCheckMode(b);
            sendNextBlock();
        }
        break;
    case Phase::AwaitBlockAck:
        if (b == ACK)
            onAck();
        else if (b == NAK || (b == WantCrc && blockNumber_ == 1))
            onNak(); // a receiver still asking for the first block never got it
        break;
    case Phase::AwaitEotAck:
        if (b == ACK)
            fileComplete();
        else if (b == NAK)
            resendPacket(); // the receiver NAKs the first EOT to see a second one
        break;
    case Phase::AwaitBatchEndAck:
        if (b == ACK)
            end(Phase::Ended);
        else if (b == NAK || b == WantCrc)
            resendPacket();
        break;
    case Phase::Streaming: // YModem-g does not wait for replies; only CAN matters
    case Phase::Ended: break;
    }
}

void Sender::setCheckMode(std::uint8_t request) {
    // 'C' and 'G' select CRC and NAK selects the checksum. In YModem this runs again on the data
    // request, so the block 0 request does not fix the data mode.
    crc_ = request != NAK;
}

void Sender::onRequest(std::uint8_t b) {
    setCheckMode(b);
    // A cancel asked for locally is honoured before anything new is sent.
    if (cancelPending()) {
        abortWith(cancelResult());
        return;
    }
    if (isYModem())
        sendHeader();
    else
        sendNextBlock();
}

void Sender::sendHeader() {
    // When no file is open, the next one is opened. When the list is exhausted, an empty FileInfo
    // is encoded, which gives the empty block 0 that ends the batch.
    if (!fileOpen_) openNextFile();
    const auto data = encodeHeader(fileOpen_ ? file_ : FileInfo{});
    // Block 0 always carries a CRC, whatever the receiver asked for.
    packetLength_ = encodeBlock(packet_, 0, data, true);
    send({packet_.data(), packetLength_});
    arm(fileOpen_ ? kReplyWait : kEndAckWait);
    if (fileOpen_) {
        phase_ = Phase::AwaitHeaderAck;
        return;
    }
    // The empty block 0 ends the batch; YModem-g does not wait for its acknowledgement.
    if (isG())
        end(Phase::Ended);
    else
        phase_ = Phase::AwaitBatchEndAck;
}

void Sender::sendNextBlock() {
    status(XferStatus::Clear);
    if (dataDone_) {
        sendEot();
        return;
    }
    std::array<std::uint8_t, kLargeBlock> data{};
    std::size_t got = 0;
    // Short reads are retried until the block is full. A zero read ends the file, and a missing
    // value aborts. Example with 1024-byte blocks: reads of 600 and then 0 give got = 600, and the
    // last 424 bytes are padded with SUB.
    while (got < blockSize_) {
        const auto n = source_.read(offset_ + got, {data.data() + got, blockSize_ - got});
        if (!n) {
            abortWith(Result::ReadError);
            return;
        }
        if (*n == 0) break;
        got += *n;
    }
    // Nothing left means the file length was a multiple of the block size (or zero), so EOT
    // follows a full block.
    if (got == 0) {
        dataDone_ = true;
        sendEot();
        return;
    }
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(got),
              data.begin() + static_cast<std::ptrdiff_t>(blockSize_), SUB);
    ++blockNumber_;
    // Only the low 8 bits go on the wire, so the block after 255 is numbered 0.
    packetLength_ = encodeBlock(packet_, static_cast<std::uint8_t>(blockNumber_),
                                {data.data(), blockSize_}, crc_);
    offset_ += got;
    // A short block is the last one. Example: a 300-byte file in 128-byte blocks sends 128, 128
    // and 44, and the third sets dataDone_, so the next ACK sends EOT without another read.
    dataDone_ = got < blockSize_;
    progress_.bytesDone += got;
    ++progress_.blockCount;
    send({packet_.data(), packetLength_});
    arm(kReplyWait);
    phase_ = isG() ? Phase::Streaming : Phase::AwaitBlockAck;
}

void Sender::sendEot() {
    dataDone_ = true;
    // EOT is also stored in packet_ so that resendPacket can repeat it when the receiver NAKs.
    packet_[0] = EOT;
    packetLength_ = 1;
    send(EOT);
    arm(kEndAckWait);
    phase_ = Phase::AwaitEotAck;
}

void Sender::onAck() {
    if (cancelPending())
        abortWith(cancelResult());
    else
        sendNextBlock();
}

void Sender::onNak() {
    if (cancelPending()) {
        abortWith(cancelResult());
        return;
    }
    resendPacket();
    countError(XferStatus::NakReceived);
}

void Sender::resendPacket() {
    // Anything still queued is dropped, so the repeated packet does not trail a partial earlier
    // copy. The end phases keep the longer wait.
    link_.discardOutput();
    out_.clear();
    send({packet_.data(), packetLength_});
    const bool end = phase_ == Phase::AwaitEotAck || phase_ == Phase::AwaitBatchEndAck;
    arm(end ? kEndAckWait : kReplyWait);
}

void Sender::fileComplete() {
    say(1314, file_.name);
    closeFiles();
    // XModem carries one file. YModem waits for the receiver's next request, and sendHeader then
    // names the next file or ends the batch.
    if (!isYModem()) {
        end(Phase::Ended);
        return;
    }
    phase_ = Phase::AwaitRequest; // the receiver's 'C' (or 'G') asks for the next block 0
    arm(kReplyWait);
}

void Sender::closeFiles() {
    // The fileOpen_ guard makes repeated calls harmless; the CAN path and fileComplete both call
    // this.
    if (fileOpen_) source_.close();
    fileOpen_ = false;
}

base::Step Sender::pump() {
    bool did = false;
    if (!ended_ && cancelPending()) abortWith(cancelResult());
    did |= flush();
    // YModem-g builds a new block only when out_ is empty and the link has room, so each block is
    // flushed before the next one is made. The limit of 64 blocks bounds one call.
    for (int i = 0; i < 64 && phase_ == Phase::Streaming && !ended_ && out_.empty(); ++i) {
        if (link_.room() == 0) break;
        sendNextBlock();
        did |= flush();
    }
    return stepAfter(did);
}

void Sender::tick() {
    ++clock_;
    // Output held back by onByte is released here, one tick after the byte that caused it.
    if (holdOutput_) {
        holdOutput_ = false;
        flush();
    }
    if (link_.takeLineErrors() != 0) countError(XferStatus::UartError);
    if (ended_ || !deadlinePassed()) return;
    if (cancelPending()) {
        abortWith(cancelResult());
    } else if (phase_ == Phase::AwaitEotAck || phase_ == Phase::AwaitBatchEndAck ||
               (phase_ == Phase::AwaitRequest && dataDone_)) {
        // Only the end of file went unanswered: every block was acknowledged.
        closeFiles();
        end(Phase::Ended);
    } else {
        status(XferStatus::TimedOut);
        abortWith(Result::TimedOut);
    }
}

std::string_view Sender::phaseName() const {
    // phase() reports Ended once ended_ is set, whatever phase_ holds.
    switch (phase()) {
    case Phase::AwaitRequest: return "AwaitRequest";
    case Phase::AwaitHeaderAck: return "AwaitHeaderAck";
    case Phase::AwaitDataRequest: return "AwaitDataRequest";
    case Phase::AwaitBlockAck: return "AwaitBlockAck";
    case Phase::Streaming: return "Streaming";
    case Phase::AwaitEotAck: return "AwaitEotAck";
    case Phase::AwaitBatchEndAck: return "AwaitBatchEndAck";
    case Phase::Ended: return "Ended";
    }
    // Reached only for a value outside the enum.
    return "?";
}

} // namespace telvora::transfer::xy
