// The Console on a terminal: keys are read one at a time without echo (the terminal in
// non-canonical mode), and the terminal's own mode comes back on every way out: the
// destructor, exit(), std::terminate, and the signals that end or stop the program.
#pragma once
#include "console.h"

namespace telvora::install {

class TtyConsole : public Console {
public:
    // Switches `in` to key-at-a-time mode when it is a terminal; any other input (a pipe,
    // a file) is read as it comes.
    TtyConsole(int in, int out);
    ~TtyConsole() override;
    TtyConsole(const TtyConsole&) = delete;
    TtyConsole& operator=(const TtyConsole&) = delete;

    Key readKey() override;
    bool keyWaiting() override;
    void write(std::string_view text) override;
    void clearScreen() override;
    void clearLine() override;

private:
    int readByte(int timeoutMs);

    int in_;
    int out_;
};

} // namespace telvora::install
