/*
 * Hooks the Capture toggle into the program's toggle chain. Turning it on picks a path, opens a
 * capture file with the session's filter flags and installs it on the receive path; turning it off
 * detaches and closes the file. The main window's tick drives the rest: it presses the toggle for
 * a session that captures from its start once the toggle is enabled, reports a write failure
 * recorded by failed(), closes the file when something else switched the toggle off, and otherwise
 * lets the open file do its periodic work. Edits to the current session refilter a running
 * capture.
 */
#include "app/capture_wiring.h"

#include "base/host.h"
#include "base/message_ids.h"
#include "base/string_table.h"
#include "capture/buffer_to_file.h"
#include "capture/capture_dialog.h"
#include "capture/screen_buffer_text.h"
#include "dialogs/ui/built_dialog.h"
#include "session/session_record.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"

#include <ctime>
#include <filesystem>
#include <utility>

namespace telvora::app {

CaptureWiring::CaptureWiring(shell::MainWindow& window, terminal::ReceivePath& receivePath)
    : window_(window), receivePath_(receivePath) {
    auto& program = window.program();
    // The previous toggle handler is kept and called for every other toggle, and the destructor
    // puts it back, so wirings installed this way form a chain.
    otherToggles_ = std::move(program.toggleAction);
    program.toggleAction = [this](base::Toggle t, bool turnOn) {
        if (t == base::Toggle::Capture) return toggle(turnOn);
        return otherToggles_ && otherToggles_(t, turnOn);
    };
    sessionListener_ = program.sessionChanged.add([this] { sessionEdited(); });
    window.setCommandHandler(shell::cmd::BufferToCapture, [this] { bufferToCapture(); });
    window.setCommandHandler(shell::cmd::BufferToFile, [this] { bufferToFile(); });
    // A session that captures from its start: the toggle is pressed once the connection
    // has enabled it.
    program.sessionStarted.add(
        [this] { captureAtStart_ = window_.program().session().record.captureOn != 0; });
    window.addTickListener([this] {
        auto& p = window_.program();
        // This waits while the connection keeps the toggle disabled, and it presses the toggle
        // only when it is off, so a capture already started is not turned back off.
        if (captureAtStart_ && !p.toggles()[base::Toggle::Capture].disabled) {
            captureAtStart_ = false;
            if (!p.toggles().on(base::Toggle::Capture)) p.pressToggle(base::Toggle::Capture);
        }
        if (!file_) return;
        // This is checked before the toggle state because failed() has already cleared the toggle,
        // and the off branch below would close the file without showing the message.
        if (failure_) {
            // Shown outside the write that failed: the message box runs its own loop.
            const auto [id, text] = *std::exchange(failure_, std::nullopt);
            toggle(false);
            window_.program().host().messageBox(base::BoxKind::Ok, id, text);
            return;
        }
        // A disconnect turns the toggle off without asking us: the file closes here.
        if (!window_.program().toggles().on(base::Toggle::Capture)) {
            toggle(false);
            return;
        }
        if (file_->isOpen()) file_->tick();
    });
}

CaptureWiring::~CaptureWiring() {
    window_.program().sessionChanged.remove(sessionListener_);
    receivePath_.setCapture(nullptr);
    window_.program().toggleAction = std::move(otherToggles_);
}

std::string CaptureWiring::captureName() const {
    auto& program = window_.program();
    std::string name = session::TextOf(program.session().record.captureFile);
    if (name.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // The default name uses local time, and the month is tm_mon plus one, so March gives 3.
        localtime_r(&now, &local);
        name = capture::defaultCaptureName(program.session().fileName, local.tm_mon + 1,
                                           local.tm_mday);
    }
    // Only a base name is taken from the session: the file stays in the capture directory.
    return std::filesystem::path(name).filename().string();
}

std::optional<std::string> CaptureWiring::choosePath() {
    auto& program = window_.program();
    const std::filesystem::path dir =
        program.settings().captureDir.empty() ? "." : program.settings().captureDir;
    // Without the session's query flag no dialog runs, and the path is the capture directory
    // joined with captureName().
    if (!program.session().record.captureQuery) return (dir / captureName()).string();
    capture::CaptureFileProc proc(dir, captureName(), program.host());
    if (dialogs::runBuiltInDialog("CAPTURE", proc, &window_) != dialogs::IdOk) return std::nullopt;
    // The chosen name is stored in the session record, so the next capture offers it.
    session::SetText(program.session().record.captureFile, proc.name());
    return proc.path().string();
}

bool CaptureWiring::toggle(bool turnOn) {
    auto& menus = window_.program().menus();
    if (!turnOn) {
        // The hook is cleared before the file closes, so no received byte reaches a closed file.
        receivePath_.setCapture(nullptr);
        if (file_) file_->close();
        file_.reset();
        menus.enable(shell::cmd::BufferToCapture, false);
        return true;
    }
    const auto chosen = choosePath();
    if (!chosen) return false; // Cancel: no capture
    const auto& record = window_.program().session().record;
    capture::CaptureFlags flags{};
    std::copy(record.captureFilter.begin(), record.captureFilter.end(), flags.begin());
    file_ = std::make_unique<capture::CaptureFile>(
        flags, [this](int id, std::string_view name) { failed(id, name); });
    const std::string& path = *chosen;
    std::error_code ec;
    // Errors here are ignored, because open() below reports a path it cannot use.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!file_->open(path, record.captureAppend != 0)) {
        file_.reset();
        window_.program().host().messageBox(base::BoxKind::Ok, base::msg::CannotOpenFile,
                                            base::str(base::msg::CannotOpenFile) + path);
        return false;
    }
    // The filter learns whether the terminal is inside a sequence, so the first bytes after
    // opening are filtered in context.
    file_->filter().setInSequence(receivePath_.terminal().sequenceInProgress());
    receivePath_.setCapture(file_.get());
    menus.enable(shell::cmd::BufferToCapture);
    return true;
}

void CaptureWiring::bufferToCapture() {
    auto* file = this->file();
    if (!file) return;
    const std::string text = capture::screenBufferText(receivePath_.terminal().screen());
    // The screen text is written past the filter and stored as it stands.
    file->writeUnfiltered({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // Written now, so that a full disk is reported at once (1502, capture off).
    file->flush();
}

void CaptureWiring::bufferToFile() {
    auto& program = window_.program();
    const std::string dir =
        program.settings().downloadDir.empty() ? "." : program.settings().downloadDir;
    capture::BufferToFileProc proc(dir, capture::screenBufferText(receivePath_.terminal().screen()),
                                   program.host());
    dialogs::runBuiltInDialog("BTOF", proc, &window_);
}

void CaptureWiring::sessionEdited() {
    if (!file_) return;
    const auto& record = window_.program().session().record;
    capture::CaptureFlags flags{};
    std::copy(record.captureFilter.begin(), record.captureFilter.end(), flags.begin());
    file_->filter().setFlags(flags);
}

void CaptureWiring::failed(int messageId, std::string_view name) {
    receivePath_.setCapture(nullptr);
    // This is set directly on the toggle state while still inside the failing write. The file is
    // closed and the message shown on the next tick, when the failure is taken.
    window_.program().toggles()[base::Toggle::Capture].on = false;
    window_.program().menus().enable(shell::cmd::BufferToCapture, false);
    failure_ = std::make_pair(messageId, base::str(messageId) + std::string(name));
}

} // namespace telvora::app
