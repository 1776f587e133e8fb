// telvora: start-up of the main program.
#include "macro/macro_cli.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("telvora %s\n", TELVORA_VERSION);
            return 0;
        }
    }
    // Commands that need no window run before the application object exists.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (telvora::macro::isMacroCliCommand(args))
        return telvora::macro::runMacroCli(args, std::cout, std::cerr);
    QApplication app(argc, argv);
    return 0;
}
