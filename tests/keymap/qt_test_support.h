// Helper for the Qt tests of this folder: acting on a modal dialog once its exec() has
// opened it.
#pragma once
#include <QApplication>
#include <QTimer>

#include <functional>

namespace telvora::test {

// Runs act on the next modal dialog that opens above the one open now.
inline void onModal(std::function<void(QWidget*)> act) {
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == before) return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

} // namespace telvora::test
