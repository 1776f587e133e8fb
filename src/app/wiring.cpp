/*
 * Always registers File > Open Session, and registers a start-up handler only when the command
 * line asked to open a session.
 */
#include "app/wiring.h"

#include "session/current_session.h"
#include "session/ui/session_dialogs_ui.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

namespace telvora::app {

void wireSessions(shell::MainWindow& w, const shell::StartupCommand& startup) {
    auto& program = w.program();
    program.menus().enable(shell::cmd::OpenSession);
    w.setCommandHandler(shell::cmd::OpenSession, [&w, &program] {
        // Each time from the settings in force: System Defaults may have just set them.
        std::string directory = program.settings().tfsDir.value_or(".");
        // The dialog starts from a copy of the open session, and the program changes only when the
        // dialog succeeds.
        session::CurrentSession opened = program.session();
        if (session::RunOpenSessionDialog(&w, opened, directory, w))
            program.openSession(opened, true);
    });
    if (startup.command != shell::kStartOpenSession) return;
    const std::string name = startup.name;
    // The name is copied into the handler, which runs after this function returns. The session it
    // opens starts from reset().
    w.setCommandHandler(shell::kStartOpenSession, [&w, &program, name] {
        session::CurrentSession opened;
        opened.reset();
        if (session::OpenSessionAtStartUp(opened, name, program.settings().tfsDir.value_or("."),
                                          &w))
            program.openSession(opened, true);
    });
    program.menus().enable(shell::kStartOpenSession);
}

} // namespace telvora::app
