// Acts on the modal windows a main-window command opens (built dialogs, message boxes),
// one scripted step at a time, from the event loop the command itself runs.
#pragma once
#include "dialogs/ui/built_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace telvora::test {

// The built dialog a script step is given, and a click on one of its buttons by id.
inline dialogs::BuiltDialog* dlg(QWidget* w) {
    return static_cast<dialogs::BuiltDialog*>(w);
}
inline void click(QWidget* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dlg(dialog)->widget(id));
    ASSERT_TRUE(b) << "no button " << id;
    b->click();
}

// Acts on the modal windows that come up while a command runs: each step waits until the
// top modal window is the one it names, then acts on it. A step that never comes ends the
// test program with a failure.
class ModalScript {
public:
    using Act = std::function<void(QWidget*)>;

    void dialog(const char* name, Act act) {
        steps_.push_back({std::string("dialog ") + name,
                          [name](QWidget* w) {
                              auto* d = qobject_cast<dialogs::BuiltDialog*>(w);
                              return d && d->objectName() == name;
                          },
                          std::move(act)});
    }
    void box(QString contains, QMessageBox::StandardButton answer, Act also = {}) {
        steps_.push_back({"box " + contains.toStdString(),
                          [contains](QWidget* w) {
                              auto* b = qobject_cast<QMessageBox*>(w);
                              return b && b->text().contains(contains);
                          },
                          [answer, also](QWidget* w) {
                              if (also) also(w);
                              static_cast<QMessageBox*>(w)->button(answer)->click();
                          }});
    }

    // Runs command() (which returns once its dialogs are closed) with the steps served.
    void run(const std::function<void()>& command) {
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* top = QApplication::activeModalWidget();
            if (!steps_.empty() && top && top->isVisible() && steps_.front().matches(top)) {
                // Acted on from a fresh event: a modal loop the act opens must not run
                // inside this timer's call, which would hold the timer back.
                QTimer::singleShot(0, top,
                                   [act = std::move(steps_.front().act), top] { act(top); });
                steps_.pop_front();
                waited.restart();
            } else if (!steps_.empty() && waited.elapsed() > kStepMs) {
                // A wait the program is stuck in (the attention wait) cannot be closed
                // from here: the test ends with the step it waited for.
                std::fprintf(stderr, "FAILED: never came: %s\n", steps_.front().name.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
        poll.start(10);
        command();
        QElapsedTimer rest; // steps left for windows the command opened later
        rest.start();
        while (!steps_.empty() && rest.elapsed() < 2 * kStepMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(steps_.empty()) << "left: " << steps_.front().name;
    }

private:
    static constexpr int kStepMs = 10000;
    struct Step {
        std::string name;
        std::function<bool(QWidget*)> matches;
        Act act;
    };
    std::deque<Step> steps_;
};

} // namespace telvora::test
