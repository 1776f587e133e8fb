// tvkeymap: the keyboard mapper. Reads the session-file directory from the settings file
// and opens the main window.
#include "keymap_window.h"
#include "message_box.h"
#include "settings.h"
#include "texts.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

void usage() {
    std::printf(
        "Usage: tvkeymap [--config FILE]\n"
        "Edits the key-map files (.kbd) of Telvora sessions.\n\n"
        "  --config FILE  settings file to read \"TfsDir\" from (default: $TELVORA_CONFIG,\n"
        "                 else $XDG_CONFIG_HOME/telvora/telvora.ini)\n"
        "  --help         show this text\n"
        "  --version      show the version\n");
}

} // namespace

// Arguments are checked in order before QApplication exists: --help or --version prints and exits
// 0 at once, and a --config without a value exits 2. A later --config replaces an earlier one.
// Anything else is ignored here and left for QApplication.
int main(int argc, char** argv) {
    std::optional<std::string> config;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tvkeymap %s\n", TELVORA_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--config") == 0) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "tvkeymap: --config needs a file name\n");
                return 2;
            }
            config = argv[++i];
        } else if (std::strncmp(argv[i], "--config=", 9) == 0) {
            config = argv[i] + 9;
        }
    }
    QApplication app(argc, argv);
    auto dir = telvora::keymap::sessionFileDirectory(telvora::keymap::settingsFile(config));
    // Without a session-file directory nothing can be edited, so the program reports it and exits
    // with status 1.
    if (!dir) {
        telvora::keymap::messageBox(nullptr, telvora::keymap::text::kNotInstalled);
        return 1;
    }
    telvora::keymap::KeymapWindow window(*dir);
    window.show();
    return app.exec();
}
