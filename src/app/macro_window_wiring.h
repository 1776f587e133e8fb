// What macros put on the screen, in the main window: their dialogs (DIALOGBOX, DIALOG?,
// UPDATEDLG(, DESTROYDLG, ENABLECTL(), their menus (ADDBAR, ADDMENU(, ADDCOMMAND(,
// ENABLEMENU(, SHOWBAR(, MENUBAR?, MENU?) and the user window with its objects. All of it
// goes when the macro ends.
#pragma once
#include "macro/macro_menus.h"

#include <memory>

namespace telvora::shell {
class MainWindow;
}
namespace telvora::macro {
class Interpreter;
class MacroDialogHost;
class MacroMenuView;
class UserWindowHost;
} // namespace telvora::macro

namespace telvora::app {

class MacroWindowWiring {
public:
    MacroWindowWiring(shell::MainWindow& window, macro::Interpreter& interpreter);
    ~MacroWindowWiring();

    macro::MacroDialogHost& dialogs() { return *dialogs_; }
    macro::MacroMenus& menus() { return menus_; }
    macro::MacroMenuView& menuView() { return *menuView_; }
    macro::UserWindowHost& userWindow() { return *userWindow_; }

private:
    void registerDialogs();
    void registerMenus();
    void registerUserWindow();
    void macroEnded();

    shell::MainWindow& window_;
    macro::Interpreter& in_;
    std::unique_ptr<macro::MacroDialogHost> dialogs_;
    macro::MacroMenus menus_;
    std::unique_ptr<macro::MacroMenuView> menuView_;
    std::unique_ptr<macro::UserWindowHost> userWindow_;
};

} // namespace telvora::app
