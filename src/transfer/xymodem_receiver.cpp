// The XModem/YModem receiver: reads blocks byte by byte as they come (a block may arrive
// in any number of pieces), checks them, acknowledges them and writes the data.
#include "transfer/xymodem_receiver.h"

#include <algorithm>
#include <cstring>

namespace telvora::transfer::xy {

namespace {
// Replies waiting for the link beyond this stop the engine from taking more input.
constexpr std::size_t kOutBacklog = 256;
} // namespace

Receiver::Receiver(Protocol protocol, base::Link& link, FileSink& sink, Reporter& reporter)
    : EngineBase(protocol, link, reporter), sink_(sink) {}

bool Receiver::start(std::string_view xmodemName) {
    arm(kHandshakeWait);
    if (!isYModem()) {
        file_.name = std::string(xmodemName);
        const auto opened = sink_.open({file_, false, std::nullopt});
        if (opened.outcome != FileSink::Outcome::Created) {
            say(messageId(Result::CreateError), file_.name);
            ended_ = true;
            return false;
        }
        sinkOpen_ = true;
        progress_.fileName = opened.name;
    }
    if (protocol_ == Protocol::XModem) {
        crc_ = false;
        phase_ = Phase::NakHandshake;
    } else {
        crc_ = true;
        phase_ = Phase::Handshake;
    }
    headerExpected_ = isYModem();
    expected_ = headerExpected_ ? 0 : 1;
    retries_ = isYModem() ? 8 : 3;
    send(requestByte());
    flush();
    return true;
}

std::uint8_t Receiver::requestByte() const {
    if (!crc_) return NAK;
    return isG() ? WantG : WantCrc;
}

std::size_t Receiver::feed(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !ended_) {
        if (out_.size() > kOutBacklog) break;
        if (phase_ == Phase::Purge) {
            quiet_ = 0;
            i = bytes.size();
            break;
        }
        if (need_ == 0) {
            onHeaderByte(bytes[i++]);
            continue;
        }
        const std::size_t take = std::min(need_, bytes.size() - i);
        std::memcpy(frame_.data() + have_, bytes.data() + i, take);
        have_ += take;
        need_ -= take;
        i += take;
        if (need_ == 0) onBlock();
    }
    // Bytes after the end are not the transfer's: they stay untaken, for the terminal.
    flush();
    return i;
}

void Receiver::onHeaderByte(std::uint8_t b) {
    const bool known = b == SOH || b == STX || b == EOT || b == CAN;
    if (phase_ == Phase::Handshake || phase_ == Phase::NakHandshake) {
        // Before a file starts, a sender's program may still write text to the line
        // (a peer's messages on its terminal, a ZModem sender's request with its ZDLE):
        // not an answer yet. A cancel is two CANs in a row.
        const bool firstCan = b == CAN && !loneCan_;
        loneCan_ = firstCan;
        if (!known || firstCan) return;
        phase_ = Phase::Receiving; // any answer ends the handshake
        arm(kReplyWait);
    }
    switch (b) {
    case SOH:
    case STX:
        if (phase_ == Phase::AwaitSecondEot) phase_ = Phase::Receiving;
        blockSize_ = b == STX ? kLargeBlock : kSmallBlock;
        have_ = 0;
        need_ = bodyLength(blockSize_, crc_); // never more than frame_ holds
        break;
    case EOT: onEot(); break;
    case CAN:
        closeFiles();
        say(messageId(Result::RemoteAborted));
        ended_ = true;
        break;
    default:
        countError(XferStatus::PacketType);
        purge();
        break;
    }
}

void Receiver::onBlock() {
    const std::span<const std::uint8_t> body(frame_.data(), have_);
    const BodyCheck check = checkBody(body, crc_);
    if (!check.checkOk) {
        countError(crc_ ? XferStatus::BadCrc : XferStatus::BadChecksum);
        purge();
        return;
    }
    if (!check.numberOk) { // a hit on the unprotected number bytes: ask again
        countError(XferStatus::BadBlockNumber);
        purge();
        return;
    }
    if (cancelPending()) {
        abortWith(cancelResult());
        return;
    }
    const auto data = body.subspan(2, blockSize_);
    arm(kReplyWait);
    dataTimeouts_ = 0;
    if (check.number == expected_) {
        blockSeen_ = true;
        if (headerExpected_ && expected_ == 0)
            onFileHeader(data);
        else
            acceptData(data);
    } else if (check.number == static_cast<std::uint8_t>(expected_ - 1)) {
        if (isG()) {
            abortWith(Result::BadBlockNumber); // a stream cannot go back
            return;
        }
        send(ACK); // our ACK was lost: the sender repeats the block
        countError(XferStatus::BadBlockNumber);
    } else {
        abortWith(headerExpected_ ? Result::NotYmodem : Result::BadBlockNumber);
    }
}

void Receiver::acceptData(std::span<const std::uint8_t> data) {
    std::size_t n = data.size();
    if (file_.size) // YModem: the padding of the last block is not file data
        n = static_cast<std::size_t>(
            std::min<std::uint64_t>(n, *file_.size > written_ ? *file_.size - written_ : 0));
    if (n > 0 && !sink_.write(data.first(n))) {
        abortWith(Result::WriteError);
        return;
    }
    written_ += n;
    ++expected_;
    if (!isG()) send(ACK);
    ++progress_.blockCount;
    progress_.bytesDone += n;
    if (progress_.status != XferStatus::Clear) status(XferStatus::Clear);
}

void Receiver::onFileHeader(std::span<const std::uint8_t> data) {
    headerExpected_ = false;
    const FileInfo info = decodeHeader(data);
    if (info.name.empty()) {
        endBatch();
        return;
    }
    file_ = info;
    written_ = 0;
    progress_ = Progress{};
    progress_.fileName = info.name;
    progress_.fileLength = info.size;
    reporter_.fileBegins(info);
    const auto opened = sink_.open({info, false, std::nullopt});
    if (opened.outcome != FileSink::Outcome::Created) {
        link_.discardOutput();
        out_.clear();
        send(refuseSequence());
        say(messageId(Result::CreateError), info.name);
        ended_ = true;
        return;
    }
    sinkOpen_ = true;
    progress_.fileName = opened.name;
    if (opened.renamed) say(1310, opened.name);
    // The sender waits for the ACK of block 0 in YModem-g too; the 'G' then starts the
    // stream (a sender that takes the 'G' alone sees the ACK first and ignores the 'G').
    send(ACK);
    send(isG() ? WantG : WantCrc);
    expected_ = 1;
    phase_ = Phase::Receiving;
}

void Receiver::endBatch() {
    if (!isG()) send(ACK);
    ended_ = true;
}

void Receiver::onEot() {
    if (cancelPending()) {
        abortWith(cancelResult());
        return;
    }
    if (isYModem() && !sinkOpen_) {
        send(ACK); // an EOT repeated after the file was closed: our ACK was lost
        return;
    }
    if (phase_ != Phase::AwaitSecondEot) {
        send(NAK); // a single EOT may be noise: ask for it again
        phase_ = Phase::AwaitSecondEot;
        arm(kSecondEotWait);
        return;
    }
    if (isYModem())
        finishYModemFile();
    else
        finalWrite();
}

void Receiver::finishYModemFile() {
    if (!closeSink()) {
        abortWith(Result::WriteError);
        return;
    }
    say(1314, progress_.fileName);
    ++filesDone_;
    file_ = FileInfo{};
    written_ = 0;
    progress_ = Progress{};
    headerExpected_ = true;
    expected_ = 0;
    phase_ = Phase::Handshake;
    retries_ = 3;
    arm(kNextHeaderWait);
    send(ACK);
    send(WantCrc);
}

void Receiver::finalWrite() {
    const bool ok = closeSink();
    say(ok ? 1314 : messageId(Result::WriteError), progress_.fileName);
    send(ACK);
    ended_ = true;
}

bool Receiver::closeSink() {
    if (!sinkOpen_) return true;
    sinkOpen_ = false;
    return sink_.close(file_.size, file_.mtime);
}

void Receiver::closeFiles() {
    if (sinkOpen_) sink_.close(std::nullopt, file_.mtime); // keep what arrived
    sinkOpen_ = false;
}

void Receiver::purge() {
    phase_ = Phase::Purge;
    quiet_ = 0;
    need_ = 0;
    have_ = 0;
}

base::Step Receiver::pump() {
    if (!ended_ && cancelPending() && phase_ != Phase::Purge) abortWith(cancelResult());
    return stepAfter(flush());
}

void Receiver::tick() {
    ++clock_;
    if (link_.takeLineErrors() != 0 && !ended_) {
        countError(XferStatus::UartError);
        purge();
    }
    if (ended_) return;
    if (phase_ == Phase::Purge) {
        if (++quiet_ <= kQuietTicks) return;
        if (cancelPending()) {
            abortWith(cancelResult());
            return;
        }
        // Before the first good block of the transfer the sender still waits for the
        // request that starts it; afterwards a NAK asks for the block again.
        send(blockSeen_ ? NAK : requestByte());
        phase_ = Phase::Receiving;
        arm(kReplyWait);
    } else if (deadlinePassed()) {
        onTimeout();
    }
    flush();
}

void Receiver::onTimeout() {
    if (cancelPending()) {
        abortWith(cancelResult());
        return;
    }
    status(XferStatus::TimedOut);
    switch (phase_) {
    case Phase::Handshake:
        if (--retries_ > 0) {
            send(requestByte());
            arm(kHandshakeWait);
        } else if (isYModem() && filesDone_ > 0) {
            // Every file arrived whole; only the empty block 0 that ends the batch did
            // not (a streaming sender does not wait to see it delivered).
            closeFiles();
            ended_ = true;
        } else if (isYModem()) {
            abortWith(Result::TimedOut);
        } else { // the sender may know only checksums
            crc_ = false;
            phase_ = Phase::NakHandshake;
            retries_ = 2;
            send(NAK);
            arm(kNakWait);
        }
        break;
    case Phase::NakHandshake:
        if (--retries_ > 0) {
            send(NAK);
            arm(kNakWait);
        } else {
            abortWith(Result::TimedOut);
        }
        break;
    case Phase::AwaitSecondEot:
        if (!isYModem()) { // a single EOT followed by silence ends the file
            finalWrite();
            break;
        }
        [[fallthrough]];
    default:
        arm(kReplyWait);
        if (++dataTimeouts_ == 3) send(NAK);
        break;
    }
}

std::string_view Receiver::phaseName() const {
    switch (phase()) {
    case Phase::Handshake: return "Handshake";
    case Phase::NakHandshake: return "NakHandshake";
    case Phase::Receiving: return "Receiving";
    case Phase::Purge: return "Purge";
    case Phase::AwaitSecondEot: return "AwaitSecondEot";
    case Phase::Ended: return "Ended";
    }
    return "?";
}

} // namespace telvora::transfer::xy
