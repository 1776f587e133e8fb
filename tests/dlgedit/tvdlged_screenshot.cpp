// Shows tvdlged with the design of every item kind (tests/dlgedit/every_item.dlg), one item
// selected, and writes pictures of the editor and of its test dialog into the folder
// given; with --hold it stays on screen for a few seconds so the whole display can be
// captured too.
#include "design_view.h"
#include "editor_window.h"
#include "option_dialogs.h"

#include "dialogs/design_template.h"
#include "dialogs/ui/built_dialog.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(TELVORA_VERSION);
    if (argc < 2) return 2;
    const QString out = argv[1];
    const bool hold = argc > 2 && std::strcmp(argv[2], "--hold") == 0;
    using namespace telvora;
    dlgedit::EditorWindow window;
    window.move(0, 0);
    window.show();
    window.openFile(TELVORA_SOURCE_DIR "/tests/dlgedit/every_item.dlg");
    window.view()->select(1); // the edit box
    QTimer::singleShot(800, [&] {
        window.grab().save(out + "/tvdlged-window.png");
        dialogs::BuiltDialog test(dialogs::designTemplate(window.view()->design()), nullptr);
        test.setWindowTitle("Every Item");
        test.show();
        QTimer::singleShot(400, [&] {
            test.grab().save(out + "/tvdlged-test.png");
            test.close();
            // The options dialogs of the selected edit box, a push button and the frame.
            const auto& items = window.view()->design().items;
            dlgedit::ItemOptions edit(items[1], {}), push(items[18], {});
            dlgedit::FrameOptions frame(window.view()->design().frame, {});
            dialogs::BuiltDialog e(*dlgedit::itemOptionsTemplate(items[1].kind), &edit);
            dialogs::BuiltDialog p(*dlgedit::itemOptionsTemplate(items[18].kind), &push);
            dialogs::BuiltDialog f(dlgedit::frameOptionsTemplate(), &frame);
            for (auto [d, name] : {std::pair{&e, "edit"}, {&p, "push"}, {&f, "frame"}}) {
                d->show();
                QApplication::processEvents();
                d->grab().save(out + "/tvdlged-options-" + name + ".png");
                d->hide();
            }
            if (!hold) app.quit();
        });
        QApplication::processEvents();
        if (hold) QTimer::singleShot(5000, &app, &QApplication::quit);
        while (test.isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    return app.exec();
}
