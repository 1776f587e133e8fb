// Answers a modal window from inside its own event loop: a poll on the event loop (not a
// sleep) offers every modal window to answer() until it returns true.
#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace telvora::test {

inline void whenModal(std::function<bool(QWidget*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !answer(w)) return;
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

} // namespace telvora::test
