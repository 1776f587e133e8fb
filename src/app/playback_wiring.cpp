/*
 * Plays a capture file back as a session. play() installs a PlaybackPort as the program's port,
 * marks the receive path as playback and presses Start, taking all three back if Start does not
 * come on. A tick listener presses Start again once the port reports its end. The session-stopped
 * signal clears the playback mark however the session ended.
 */
#include "app/playback_wiring.h"

#include "app/terminal_wiring.h"
#include "base/message_ids.h"
#include "base/string_table.h"
#include "capture/playback_port.h"
#include "dialogs/ui/built_dialog.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"
#include "transfer/ascii_dialogs.h"

namespace telvora::app {

PlaybackWiring::PlaybackWiring(shell::MainWindow& window, TerminalWiring& terminal)
    : window_(window), terminal_(terminal) {
    window.setCommandHandler(shell::cmd::PlaybackFile, [this] { command(); });
    auto& program = window.program();
    program.sessionStopped.add([this] {
        if (!playing_) return;
        playing_ = false;
        terminal_.receivePath().setPlayback(false);
    });
    // The end of the file ends the session once all of it has gone through.
    window.addTickListener([this] {
        auto& p = window_.program();
        if (!playing_ || !p.toggles().on(base::Toggle::Start)) return;
        // Only a PlaybackPort line is checked; any other device leaves the session running.
        const auto* port = dynamic_cast<const capture::PlaybackPort*>(&p.line()->device());
        if (port && port->ended()) p.pressToggle(base::Toggle::Start);
    });
}

bool PlaybackWiring::play(const std::filesystem::path& file) {
    auto& program = window_.program();
    // Refused while Start is on, so a running session's port is not replaced.
    if (program.toggles().on(base::Toggle::Start)) return false;
    auto port = capture::PlaybackPort::open(file);
    if (!port) {
        program.host().messageBox(base::BoxKind::Ok, base::msg::CannotOpenFile,
                                  base::composeMessage(base::msg::CannotOpenFile, file.string()));
        return false;
    }
    if (program.toggles().on(base::Toggle::Pause)) program.pressToggle(base::Toggle::Pause);
    program.playbackPort = std::move(port);
    playing_ = true;
    terminal_.receivePath().setPlayback(true);
    program.pressToggle(base::Toggle::Start);
    // Start may refuse to come on; the port and the playback mark are then taken back so nothing
    // is left half set.
    if (!program.toggles().on(base::Toggle::Start)) {
        program.playbackPort.reset();
        playing_ = false;
        terminal_.receivePath().setPlayback(false);
        return false;
    }
    return true;
}

void PlaybackWiring::command() {
    auto& program = window_.program();
    // An empty capture directory falls back to the current directory.
    const std::string dir =
        program.settings().captureDir.empty() ? "." : program.settings().captureDir;
    transfer::ReplayFileProc proc(transfer::ReplayFileProc::Mode::Playback, dir, program.host());
    if (dialogs::runBuiltInDialog("REPLAY", proc, &window_) != dialogs::IdOk) return;
    play(proc.path());
}

} // namespace telvora::app
