// Line servicing driven by the descriptor.
#include "terminal/ui/line_notifier.h"

#include <QSocketNotifier>
#include <QTimer>

namespace telvora::terminal::ui {

LineNotifier::LineNotifier(platform::SerialPort& port, LineService& service, QObject* parent)
    : QObject(parent), service_(service) {
    // With no descriptor, no notifier is created and notifier_ stays null, which serviceNow checks
    // before disabling it.
    if (port.fd() >= 0) {
        notifier_ =
            new QSocketNotifier(static_cast<qintptr>(port.fd()), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &LineNotifier::serviceNow);
    }
}

void LineNotifier::serviceNow() {
    // queued_ is cleared first so that a pass which finds more data can queue the next one.
    queued_ = false;
    // Once the stream has been claimed, further activations and queued passes do nothing.
    if (claimed_) return;
    LineService::Outcome o = service_.service();
    if (o.received > 0) emit received(static_cast<qsizetype>(o.received));
    if (o.claimed) {
        claimed_ = true;
        if (notifier_) notifier_->setEnabled(false);
        emit streamClaimed();
        return;
    }
    // When more data is waiting, another pass runs from a zero-delay timer, so the event loop runs
    // between passes. queued_ keeps at most one pass pending.
    if (o.more && !queued_) {
        queued_ = true;
        QTimer::singleShot(0, this, &LineNotifier::serviceNow);
    }
}

} // namespace telvora::terminal::ui
