// Plain-text transfers in the main window: File > Send ASCII (REPLAY titled "Send ASCII
// File") and Receive ASCII (ASCIIRCV), run by the program's one transfer controller.
// sendAscii() and receiveAscii() are also what the macro built-ins call.
#pragma once
#include "transfer/ascii_receiver.h"

#include <filesystem>
#include <string>

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class TransferWiring;

class AsciiWiring {
public:
    AsciiWiring(shell::MainWindow& window, TransferWiring& transfers);

    // Sends dir/name as text with the session's pacing. False when it did not start: no
    // line, a transfer runs, or the file cannot be read (1500 shown).
    bool sendAscii(const std::filesystem::path& dir, const std::string& name,
                   bool showProgress = true);
    // Receives into dir/name (created, truncating) with the program-wide options until
    // NUL, EOT or a cancel. False when it did not start.
    bool receiveAscii(const std::filesystem::path& dir, const std::string& name,
                      bool showProgress = true);

    // The program-wide receive options (all off when the program starts).
    transfer::AsciiReceiveOptions& receiveOptions() { return receiveOptions_; }

private:
    void sendAsciiCommand();
    void receiveAsciiCommand();

    shell::MainWindow& window_;
    TransferWiring& transfers_;
    transfer::AsciiReceiveOptions receiveOptions_;
};

} // namespace telvora::app
