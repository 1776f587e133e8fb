// tvdlged: the dialog editor. Draws the dialog boxes that macros show and writes their
// DIALOGBOX ... DEND text to .DLG files and the clipboard.
#include "editor_window.h"
#include "session/ui/session_editor_ui.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

void usage() {
    std::printf(
        "Usage: tvdlged [--config FILE] [FILE.DLG]\n"
        "Draws the dialog boxes of Telvora macros and writes their DIALOGBOX ... DEND text.\n\n"
        "  FILE.DLG       a dialog text file to open\n"
        "  --config FILE  Telvora's settings file (accepted for the main program's tools menu;\n"
        "                 tvdlged keeps no settings)\n"
        "  --help         show this text\n"
        "  --version      show the version\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tvdlged %s\n", TELVORA_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--config") == 0) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "tvdlged: --config needs a file name\n");
                return 2;
            }
            ++i;
        } else if (std::strncmp(argv[i], "--config=", 9) == 0) {
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "tvdlged: unknown option %s (see --help)\n", argv[i]);
            return 2;
        } else {
            file = argv[i];
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(TELVORA_VERSION);
    // A test dialog shows the filter and colour controls as the running program does.
    telvora::session::ui::RegisterSessionControls();
    telvora::dlgedit::EditorWindow window;
    window.show();
    if (file) window.openFile(QString::fromLocal8Bit(file));
    return app.exec();
}
