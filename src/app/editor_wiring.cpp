/*
 * Registers the session editor's controls, enables New Session and Edit Session, and routes both
 * to edit(), which builds an editor over the current session or a new one and runs it in the main
 * window. services() gives the editor what it needs from the program: directories, the device
 * palette, installed fixed fonts, and callbacks for Save As, protected files, help and saves. Each
 * dialog is parented to whatever window is modal when it opens. A save reaches saved(), which
 * re-applies the session only when it was the current one.
 */
#include "app/editor_wiring.h"

#include "session/current_session.h"
#include "session/ui/session_dialogs_ui.h"
#include "session/ui/session_editor_ui.h"
#include "shell/command_ids.h"
#include "shell/program_facade.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/main_window.h"
#include "terminal/colors.h"

#include <QApplication>

namespace telvora::app {

EditorWiring::EditorWiring(shell::MainWindow& window, shell::ProgramFacade& facade)
    : window_(window), facade_(facade) {
    session::ui::RegisterSessionControls();
    auto& menus = window.program().menus();
    menus.enable(shell::cmd::NewSession);
    menus.enable(shell::cmd::EditSession);
    window.setCommandHandler(shell::cmd::NewSession, [this] { edit(false); });
    window.setCommandHandler(shell::cmd::EditSession, [this] { edit(true); });
}

session::EditorServices EditorWiring::services() {
    const auto& settings = window_.program().settings();
    session::EditorServices s;
    s.host = &window_;
    // With no session directory set, the editor works in the current directory.
    s.sessionDirectory = settings.tfsDir.value_or(".");
    s.macroDirectory = settings.macroDir;
    const auto& palette = terminal::devicePalette();
    s.colorCount = static_cast<int>(palette.size());
    s.colors.assign(palette.begin(), palette.end());
    s.fonts = session::ui::InstalledFixedFonts();
    // The editor's own dialogs sit on top of it, the window that is modal at the time.
    auto parent = [this]() -> QWidget* {
        QWidget* top = QApplication::activeModalWidget();
        return top ? top : &window_;
    };
    // The directory is copied out before the lambda captures it, since s itself is returned.
    const std::string directory = s.sessionDirectory;
    s.saveAs = [this, parent, directory](session::SessionRecord& copy,
                                         const std::string& name) -> std::optional<std::string> {
        const auto target = session::RunSaveAsDialog(parent(), copy, name, directory, window_);
        if (!target) return std::nullopt;
        return target->path();
    };
    s.openProtected = [this, parent](const std::string& path, session::SessionRecord& record,
                                     std::vector<session::PhoneEntry>& entries) {
        return session::RunPasswordDialog(parent(), path, record, entries, window_);
    };
    s.saved = [this](const std::string& path, const session::SessionRecord& record,
                     const std::vector<session::PhoneEntry>& entries) {
        saved(path, record, entries);
    };
    s.help = [parent](int topic) { shell::HelpViewer::show(parent(), topic); };
    return s;
}

// A write of the current session's own file makes the written record current at once;
// the capture and display filters, the terminal settings and the font follow it.
void EditorWiring::saved(const std::string& path, const session::SessionRecord& record,
                         const std::vector<session::PhoneEntry>& entries) {
    // A save under any other file leaves the current session and the running state as they are.
    if (!session::TakeSavedSession(window_.program().session(), path, record, entries)) return;
    facade_.reapplySession();
}

void EditorWiring::edit(bool current) {
    auto& program = window_.program();
    auto editor = current ? session::EditCurrentSession(program.session(), services())
                          : session::EditNewSession(services());
    session::ui::RunSessionEditor(*editor, &window_);
}

} // namespace telvora::app
