// Capture in the main window: the Capture toggle opens the capture file on the receive
// path's capture hook (the session's file in the capture directory, else a date-coded
// name), every tick flushes it, and a failed write shows 1502 and releases the toggle.
#pragma once
#include "capture/capture_file.h"
#include "shell/program.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace telvora::shell {
class MainWindow;
}
namespace telvora::terminal {
class ReceivePath;
}

namespace telvora::app {

class CaptureWiring {
public:
    CaptureWiring(shell::MainWindow& window, terminal::ReceivePath& receivePath);
    ~CaptureWiring();
    CaptureWiring(const CaptureWiring&) = delete;
    CaptureWiring& operator=(const CaptureWiring&) = delete;

    bool capturing() const { return file_ && file_->isOpen(); }
    // The current session was edited: a capture under way filters by its new flags.
    void sessionEdited();

private:
    bool toggle(bool turnOn);
    std::string capturePath() const;
    void failed(int messageId, std::string_view name);

    shell::MainWindow& window_;
    terminal::ReceivePath& receivePath_;
    std::unique_ptr<capture::CaptureFile> file_;
    std::function<bool(shell::Toggle, bool)> otherToggles_;
    std::optional<std::pair<int, std::string>> failure_; // shown on the next tick
};

} // namespace telvora::app
