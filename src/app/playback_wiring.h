// File > Playback File in the main window: the REPLAY dialog chooses a file of the
// capture directory, and a session starts on it in place of the line. Its bytes go
// through the receive path (capture and printer echo included, no answers to a host)
// and the session ends when the file does.
#pragma once
#include <filesystem>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class TerminalWiring;

class PlaybackWiring {
public:
    PlaybackWiring(shell::MainWindow& window, TerminalWiring& terminal);

    // Plays the file back; false when it cannot be read (1500 shown) or a session runs.
    bool play(const std::filesystem::path& file);
    bool playing() const { return playing_; }

private:
    void command();

    shell::MainWindow& window_;
    TerminalWiring& terminal_;
    bool playing_ = false;
};

} // namespace telvora::app
