// File > New Session and File > Edit Session: the session editor in the main window. A
// save under the current session's file is re-applied at once through the program
// façade (line, terminal settings, display filter, detectors, capture filter, font); a
// session saved under another name is only written (it
// is opened as any other file is).
#pragma once
#include "session/current_session.h"
#include "session/session_editor.h"

namespace telvora::shell {
class MainWindow;
class ProgramFacade;
} // namespace telvora::shell

namespace telvora::app {

class EditorWiring {
public:
    EditorWiring(shell::MainWindow& window, shell::ProgramFacade& facade);
    EditorWiring(const EditorWiring&) = delete;
    EditorWiring& operator=(const EditorWiring&) = delete;

private:
    void edit(bool current);
    session::EditorServices services();
    void saved(const std::string& path, const session::SessionRecord& record,
               const std::vector<session::PhoneEntry>& entries);

    shell::MainWindow& window_;
    shell::ProgramFacade& facade_;
};

} // namespace telvora::app
