// The event loop run until a condition holds: what a test does instead of a fixed sleep.
// The bound is generous (a loaded machine) and only a limit; the wait ends as soon as the
// condition holds.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

namespace telvora::test {

// Processes events until done() or ms milliseconds passed; true when done() held.
template <class Done> bool runUntil(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
    }
    return false;
}

} // namespace telvora::test
