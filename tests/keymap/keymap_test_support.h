// Helpers of the end-to-end key-map tests: a map made with tvkeymap's own window, and
// reading what reached the other end of a pty pair.
#pragma once
#include "keyboard_dialog.h"
#include "keymap_window.h"
#include "qt_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace telvora::test {

// tvkeymap: New map of the kind given, F2 set to transmit "hello^M", saved under name
// into dir (the session-file directory).
inline void writeMapWithTvkeymap(const std::filesystem::path& dir, keymap::NewKind kind,
                                 const QString& name) {
    keymap::KeymapWindow window(dir);
    onModal([kind](QWidget* newDialog) {
        newDialog->findChild<QRadioButton*>(QString::number(static_cast<int>(kind)))->click();
        onModal([](QWidget* kbd) {
            onModal([](QWidget* editor) {
                editor->findChild<QLineEdit*>("100")->setText("hello^M");
                static_cast<QDialog*>(editor)->accept();
            });
            static_cast<keymap::KeyboardDialog*>(kbd)->keyButton(410)->click();
            static_cast<QDialog*>(kbd)->accept();
        });
        static_cast<QDialog*>(newDialog)->accept();
    });
    window.command(200)->trigger();
    onModal([name](QWidget* saveAs) {
        saveAs->findChild<QLineEdit*>("name")->setText(name);
        static_cast<QDialog*>(saveAs)->accept();
    });
    window.command(203)->trigger();
}

// What arrives on fd, waiting up to a second for n bytes.
inline std::string readPeer(int fd, std::size_t n) {
    std::string s;
    for (int i = 0; i < 100 && s.size() < n; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[256];
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) s.append(buf, static_cast<std::size_t>(got));
    }
    return s;
}

} // namespace telvora::test
