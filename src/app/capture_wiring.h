// Capture in the main window: the Capture toggle opens the capture file on the receive
// path's capture hook (the session's file in the capture directory, else a date-coded
// name, or the one chosen in the CAPTURE dialog), every tick flushes it, and a failed write
// shows 1502 and releases the toggle. A session with `captureOn` captures from its start.
// Buffer to Capture and Buffer to File (BTOF) copy the screen buffer.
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
    // The open capture file (Buffer to Capture writes into it), or nullptr.
    capture::CaptureFile* file() { return capturing() ? file_.get() : nullptr; }

private:
    // The current session changed: a capture under way filters by its new flags.
    void sessionEdited();
    bool toggle(bool turnOn);
    // Edit > Buffer to Capture and Buffer to File: the screen buffer's lines.
    void bufferToCapture();
    void bufferToFile();
    // The session's capture name, else the date-coded default.
    std::string captureName() const;
    // Where capture writes: asked with the CAPTURE dialog when the session says so;
    // nothing when the user cancelled.
    std::optional<std::string> choosePath();
    void failed(int messageId, std::string_view name);

    shell::MainWindow& window_;
    terminal::ReceivePath& receivePath_;
    std::unique_ptr<capture::CaptureFile> file_;
    std::function<bool(base::Toggle, bool)> otherToggles_;
    std::optional<std::pair<int, std::string>> failure_; // shown on the next tick
    bool captureAtStart_ = false;
    int sessionListener_ = 0;
};

} // namespace telvora::app
