// telvora: start-up of the main program.
#include "terminal/playback_dump.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("telvora %s\n", TELVORA_VERSION);
            return 0;
        }
    }
    // Headless playback to text needs no window: handled before Qt starts.
    if (int rc = telvora::terminal::runPlaybackCommand(argc, argv, std::cout, std::cerr); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    return 0;
}
