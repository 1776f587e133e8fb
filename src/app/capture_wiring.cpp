#include "app/capture_wiring.h"

#include "session/session_record.h"
#include "shell/host.h"
#include "shell/string_table.h"
#include "shell/ui/main_window.h"
#include "terminal/receive_path.h"

#include <ctime>
#include <filesystem>
#include <utility>

namespace telvora::app {

CaptureWiring::CaptureWiring(shell::MainWindow& window, terminal::ReceivePath& receivePath)
    : window_(window), receivePath_(receivePath) {
    auto& program = window.program();
    otherToggles_ = std::move(program.toggleAction);
    program.toggleAction = [this](shell::Toggle t, bool turnOn) {
        if (t == shell::Toggle::Capture) return toggle(turnOn);
        return otherToggles_ && otherToggles_(t, turnOn);
    };
    window.addTickListener([this] {
        if (!file_) return;
        if (failure_) {
            // Shown outside the write that failed: the message box runs its own loop.
            const auto [id, text] = *std::exchange(failure_, std::nullopt);
            toggle(false);
            window_.program().host().messageBox(shell::BoxKind::Ok, id, text);
            return;
        }
        // A disconnect turns the toggle off without asking us: the file closes here.
        if (!window_.program().toggles().on(shell::Toggle::Capture)) {
            toggle(false);
            return;
        }
        if (file_->isOpen()) file_->tick();
    });
}

CaptureWiring::~CaptureWiring() {
    receivePath_.setCapture(nullptr);
    window_.program().toggleAction = std::move(otherToggles_);
}

std::string CaptureWiring::capturePath() const {
    auto& program = window_.program();
    std::string name = session::TextOf(program.session().record.captureFile);
    if (name.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        name = capture::defaultCaptureName(program.session().fileName, local.tm_mon + 1,
                                           local.tm_mday);
    }
    // Only a base name is taken from the session: the file stays in the capture directory.
    name = std::filesystem::path(name).filename().string();
    return (std::filesystem::path(program.settings().captureDir) / name).string();
}

bool CaptureWiring::toggle(bool turnOn) {
    if (!turnOn) {
        receivePath_.setCapture(nullptr);
        if (file_) file_->close();
        file_.reset();
        return true;
    }
    const auto& record = window_.program().session().record;
    capture::CaptureFlags flags{};
    std::copy(record.captureFilter.begin(), record.captureFilter.end(), flags.begin());
    file_ = std::make_unique<capture::CaptureFile>(
        flags, [this](int id, std::string_view name) { failed(id, name); });
    const std::string path = capturePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!file_->open(path, record.captureAppend != 0)) {
        file_.reset();
        window_.program().host().messageBox(shell::BoxKind::Ok, capture::kMsgCannotOpen,
                                            shell::str(capture::kMsgCannotOpen) + path);
        return false;
    }
    file_->filter().setInSequence(receivePath_.terminal().sequenceInProgress());
    receivePath_.setCapture(file_.get());
    return true;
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
    window_.program().toggles()[shell::Toggle::Capture].on = false;
    failure_ = std::make_pair(messageId, shell::str(messageId) + std::string(name));
}

} // namespace telvora::app
