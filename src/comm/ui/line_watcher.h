// Services the line when its descriptor is readable or writable, so throughput is never
// bound to the 55 ms tick. The descriptor is watched for data only while someone takes
// bytes and for room only while output waits: a paused display or a finished transfer
// costs nothing. Each service is bounded; when more is pending the next one is queued
// behind the window's own events.
#pragma once
#include <QObject>
#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace telvora::comm::ui {

class LineWatcher : public QObject {
    Q_OBJECT
public:
    struct Calls {
        std::function<bool()> service;    // one bounded pass; true = more to read
        std::function<bool()> wantsRead;  // someone takes received bytes
        std::function<bool()> wantsWrite; // output waits for room
        // a pass wanted after this many ms though the line stays quiet (none: not)
        std::function<std::optional<int>()> wakeInMs{};
    };
    LineWatcher(int fd, Calls calls, QObject* parent = nullptr);

    // Runs a pass now (also from the tick, for lines without a descriptor).
    void serviceNow();
    // Watches for what is wanted now (after a toggle, a claim, a send).
    void refresh();

private:
    Calls calls_;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QTimer* wake_ = nullptr;
    bool queued_ = false;
};

} // namespace telvora::comm::ui
