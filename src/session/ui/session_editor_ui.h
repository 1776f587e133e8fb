// The session editor as a Qt dialog: the "DISPLAY" template built by the one builder over
// the core procedure (session/session_editor.h), with its three custom controls and the
// fixed-pitch fonts installed here.
#pragma once
#include "session/session_editor.h"

#include <vector>

class QWidget;

namespace telvora::session::ui {

// Makes "capfilt", "termfilt" and "color" known to the dialog builder. Safe to call more
// than once; every program whose dialogs may hold them calls it before building one.
void RegisterSessionControls();

// The installed fixed-pitch faces, the default monospace face first: a session naming a
// face this machine lacks is shown with that one.
std::vector<FontFace> InstalledFixedFonts();

// Runs the editor modally; returns the result it ended with (-1: no template).
int RunSessionEditor(SessionEditor& editor, QWidget* parent);

} // namespace telvora::session::ui
