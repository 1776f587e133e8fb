// Services the line when its descriptor is readable (and on request from the tick), so
// throughput is not bound to 55 ms ticks. Each service is bounded; when more is pending
// the next one is queued behind the window's own events.
#pragma once
#include "terminal/line_service.h"

#include <QObject>

class QSocketNotifier;

namespace telvora::terminal::ui {

class LineNotifier : public QObject {
    Q_OBJECT
public:
    LineNotifier(platform::SerialPort& port, LineService& service, QObject* parent = nullptr);
    // Drains what is pending now (also called by the tick for lines without a descriptor).
    void serviceNow();
    bool claimed() const { return claimed_; }

signals:
    void received(qsizetype bytes);
    void streamClaimed(); // an auto-start detector took the stream: stop servicing

private:
    LineService& service_;
    QSocketNotifier* notifier_ = nullptr;
    bool queued_ = false;
    bool claimed_ = false;
};

} // namespace telvora::terminal::ui
