// Shows tvkeymap's main window with the keyboard dialog over it (a VT-102 map in the
// "TXed UnShifted" mode) and writes a picture of the dialog to the file given; with
// --hold it stays on screen for a few seconds so the whole display can be captured too.
#include "keyboard_dialog.h"
#include "keymap_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool hold = argc > 2 && std::strcmp(argv[2], "--hold") == 0;
    telvora::keymap::KeymapWindow window("/home/user/telvora/tfs");
    window.document().create(telvora::keymap::NewKind::Vt102);
    window.document().setFileName("VT102.KBD");
    window.refresh();
    window.move(0, 0);
    window.show();
    telvora::keymap::KeyboardDialog dialog(window.document(), &window);
    dialog.setMode(telvora::keymap::Mode::Unshifted);
    dialog.move(20, 120);
    dialog.show();
    QTimer::singleShot(800, [&] {
        if (argc > 1) dialog.grab().save(argv[1]);
        if (!hold) app.quit();
    });
    if (hold) QTimer::singleShot(6000, &app, &QApplication::quit);
    return app.exec();
}
