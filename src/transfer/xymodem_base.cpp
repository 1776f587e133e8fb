// The shared part of the XModem/YModem engines: messages, error counting, aborts.
#include "transfer/xymodem_base.h"

#include "transfer/xymodem_frame.h"

namespace telvora::transfer::xy {

void EngineBase::say(int messageId, std::string_view extra) {
    reporter_.statusLine(messageId, extra);
    // Only ids 1312 to 1339 set the result, by subtracting 1300: for example, 1314 becomes the
    // Result whose value is 14.
    if (messageId >= 1312 && messageId <= 1339) result_ = static_cast<Result>(messageId - 1300);
}

void EngineBase::status(XferStatus k) {
    progress_.status = k;
    reporter_.xferStatus(k);
}

void EngineBase::countError(XferStatus k) {
    ++progress_.errorCount;
    // The limit is applied only when no request is pending, so a user cancel keeps its result. The
    // 21st counted error is the first one over the limit.
    if (progress_.errorCount > kErrorLimit && cancel_ == CancelRequest::None)
        cancel_ = CancelRequest::ErrorLimit;
    status(k);
}

bool EngineBase::cancelPending() {
    if (cancel_ == CancelRequest::None) return false;
    // However often this is polled, the Aborting status is shown only once.
    if (!cancelAnnounced_) {
        cancelAnnounced_ = true;
        status(XferStatus::Aborting);
    }
    return true;
}

void EngineBase::abortWith(Result r) {
    // A second call does nothing once the engine has ended.
    if (ended_) return;
    // Pending output is dropped and any held answer is released, so the abort sequence goes out
    // immediately.
    link_.discardOutput();
    out_.clear();
    holdOutput_ = false;
    send(abortSequence());
    flush();
    closeFiles();
    say(messageId(r));
    ended_ = true;
}

} // namespace telvora::transfer::xy
