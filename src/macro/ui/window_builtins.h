// What macros put on the screen, registered where their windows live: their dialogs
// (DIALOGBOX, DIALOG?, UPDATEDLG(, DESTROYDLG, ENABLECTL(), their menus (ADDBAR, ADDMENU(,
// ADDCOMMAND(, ENABLEMENU(, SHOWBAR(, MENUBAR?, MENU?) and the user window with its
// objects, on the program's main window. All of it goes when the macro ends.
#pragma once
#include "macro/macro_menus.h"

#include <functional>
#include <memory>

class QAction;
class QMainWindow;

namespace telvora::macro {

class Interpreter;
class MacroDialogHost;
class MacroMenuView;
class UserWindowHost;

class WindowBuiltins {
public:
    // commandAction: the main window's own menu command of an id (ENABLEMENU( on its bar);
    // openHelp: a macro dialog's Help.
    WindowBuiltins(QMainWindow& window, Interpreter& interpreter,
                   std::function<QAction*(int)> commandAction, std::function<void(int)> openHelp);
    ~WindowBuiltins();
    WindowBuiltins(const WindowBuiltins&) = delete;
    WindowBuiltins& operator=(const WindowBuiltins&) = delete;

    MacroDialogHost& dialogs() { return *dialogs_; }
    MacroMenus& menus() { return menus_; }
    MacroMenuView& menuView() { return *menuView_; }
    UserWindowHost& userWindow() { return *userWindow_; }

private:
    void registerDialogs();
    void registerMenus();
    void registerUserWindow();
    void macroEnded();

    QMainWindow& window_;
    Interpreter& in_;
    std::function<QAction*(int)> commandAction_;
    std::unique_ptr<MacroDialogHost> dialogs_;
    MacroMenus menus_;
    std::unique_ptr<MacroMenuView> menuView_;
    std::unique_ptr<UserWindowHost> userWindow_;
};

} // namespace telvora::macro
