// The macro menus on the main window's menu bar: the program's own popups are hidden while
// a macro bar is shown; what a macro adds to the program's bar stands before its Help
// popup. Redrawn from the model whenever it changed.
#pragma once
#include "macro/macro_menus.h"

#include <QList>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace telvora::macro {

class MacroMenuView {
public:
    // bar: the main window's; its actions at this moment are the program's own popups.
    MacroMenuView(QMenuBar& bar, MacroMenus& menus);
    ~MacroMenuView();

    // Draws the model again when it changed since the last call.
    void sync();
    // The action of macro command n (tests choose it as the user would).
    QAction* commandAction(int n) const;

private:
    void clearAdded();
    void addEntries(QWidget& into, const std::vector<MacroMenus::Entry>& entries, QAction* before);

    QMenuBar& bar_;
    MacroMenus& menus_;
    QList<QPointer<QAction>> own_;
    QList<QPointer<QAction>> added_;
    QList<QMenu*> popups_;
    QList<QAction*> commandActions_;
    QList<QAction*> owned_; // command actions, deleted with each redraw
    std::uint64_t drawn_ = ~std::uint64_t(0);
};

} // namespace telvora::macro
