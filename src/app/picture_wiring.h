// The terminal's RLE pictures (VT-52, Vidtex) in windows owned by the main window; a
// picture that cannot be shown gives its message box once the receive pass is over.
#pragma once
#include "terminal/terminal.h"
#include "terminal/ui/picture_windows.h"

namespace telvora::shell {
class MainWindow;
}

namespace telvora::app {

class PictureWiring {
public:
    PictureWiring(shell::MainWindow& window, terminal::Terminal& terminal);

private:
    terminal::ui::PictureWindows windows_;
};

} // namespace telvora::app
