// Helpers for the Qt tests of this folder: an application object for the whole test
// program, and a way to act on a modal dialog once its exec() has opened it.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace telvora::test {

// Makes the application (QApplication or QGuiApplication) before the first test and
// destroys it after the last. Register with testing::AddGlobalTestEnvironment.
template <typename App> class QtAppEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<App>(argc, argv);
        // The offscreen platform warns about every dialog's size hints.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (!m.contains("propagateSizeHints")) std::fprintf(stderr, "%s\n", qPrintable(m));
        });
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<App> app_;
};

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
