// A main window as telvora wires it, in a fresh directory, with COM1 set to a device (an
// `exec:` peer), and a way to answer the next modal dialog the way a user would.
#pragma once
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/playback_dump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace telvora::test {

struct WindowSession {
    std::filesystem::path dir;
    std::unique_ptr<shell::MainWindow> window;
    std::unique_ptr<app::ProgramWiring> wiring;
    session::CurrentSession current;

    WindowSession(const std::string& name, const std::string& device) {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / name;
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
        fs::create_directories(dir / "cap");
        shell::ProgramSettings settings;
        settings.tfsDir = dir.string();
        settings.downloadDir = (dir / "down").string();
        settings.captureDir = (dir / "cap").string();
        settings.ports[0] = device;
        window = std::make_unique<shell::MainWindow>(settings, (dir / "telvora.ini").string());
        wiring = std::make_unique<app::ProgramWiring>(*window);
        current.record.connectLocal = 1;
        current.record.captureQuery = 0;
        current.fileName = "BBS.TSF";
    }
    ~WindowSession() {
        wiring.reset();
        window.reset();
        std::filesystem::remove_all(dir);
    }
    shell::Program& program() { return window->program(); }
    // Applies `current` and presses Start (File > Start Session).
    void start() {
        program().applySession(current);
        window->command(shell::cmd::StartSession);
    }
    std::string screen() {
        std::string all;
        auto& t = wiring->terminal().terminal();
        for (int r = 0; r < 25; ++r)
            all += terminal::screenRowText(t.screen(), r, false) + "\n";
        return all;
    }
};

// The next modal built dialog gets `fill` (texts, check boxes) and then its button `press`
// is clicked. True when a dialog was answered; the caller runs the command meanwhile.
inline std::shared_ptr<bool> answerNextDialog(std::function<void(dialogs::BuiltDialog&)> fill,
                                              int press = dialogs::IdOk) {
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answered, fill, press] {
        auto* d = qobject_cast<dialogs::BuiltDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        timer->stop();
        timer->deleteLater();
        fill(*d);
        *answered = true;
        if (auto* b = qobject_cast<QAbstractButton*>(d->widget(press))) b->click();
    });
    timer->start();
    return answered;
}

// The next message box is read and closed with its default button; the text it showed
// is kept in the result (empty while none came).
inline std::shared_ptr<std::string> closeNextMessageBox() {
    auto text = std::make_shared<std::string>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        *text = box->text().toStdString();
        box->accept();
    });
    timer->start();
    return text;
}

} // namespace telvora::test
