/*
 * Runs bounded passes over a line, triggered by a readable or writable descriptor, a single-shot
 * wake timer, or a direct call. After each pass, refresh asks the Calls again what is wanted, so
 * each notifier is enabled only while its condition holds. A missing callback counts as not
 * wanted. A descriptor below zero gets no notifiers, leaving only the timer and direct calls.
 */
#include "comm/ui/line_watcher.h"

#include <QSocketNotifier>
#include <QTimer>

namespace telvora::comm::ui {

LineWatcher::LineWatcher(int fd, Calls calls, QObject* parent)
    : QObject(parent), calls_(std::move(calls)) {
    if (fd >= 0) {
        readable_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        writable_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(readable_, &QSocketNotifier::activated, this, &LineWatcher::serviceNow);
        connect(writable_, &QSocketNotifier::activated, this, &LineWatcher::serviceNow);
    }
    wake_ = new QTimer(this);
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    connect(wake_, &QTimer::timeout, this, &LineWatcher::serviceNow);
    refresh();
}

void LineWatcher::serviceNow() {
    queued_ = false;
    // A pass that reports more posts a zero-delay pass instead of looping, so the window's queued
    // events run between bounded passes.
    if (calls_.service && calls_.service() && !queued_) {
        queued_ = true;
        QTimer::singleShot(0, this, &LineWatcher::serviceNow);
    }
    refresh();
}

void LineWatcher::refresh() {
    if (readable_) readable_->setEnabled(calls_.wantsRead && calls_.wantsRead());
    if (writable_) writable_->setEnabled(calls_.wantsWrite && calls_.wantsWrite());
    // The timer is started only when it is idle, so repeated refreshes never push an armed wake
    // later.
    const std::optional<int> wake = calls_.wakeInMs ? calls_.wakeInMs() : std::nullopt;
    if (!wake)
        wake_->stop();
    else if (!wake_->isActive())
        wake_->start(*wake);
}

} // namespace telvora::comm::ui
