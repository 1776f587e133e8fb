/*
 * Mirrors MacroMenus on a QMenuBar. sync compares the model's revision with the one last drawn
 * and, when they differ, removes every macro item and rebuilds them from the current bar's
 * entries. The program's own actions, taken from the bar at construction, are hidden whenever a
 * bar other than kOwnBar is current. The popups and command actions the view creates are tracked
 * in its own lists and deleted by it at each redraw.
 */
#include "macro/ui/macro_menu_view.h"

#include <QMenu>
#include <QMenuBar>

namespace telvora::macro {

// Whatever the bar holds now counts as the program's own; actions added later never join own_.
MacroMenuView::MacroMenuView(QMenuBar& bar, MacroMenus& menus) : bar_(bar), menus_(menus) {
    for (QAction* a : bar.actions())
        own_.push_back(a);
}

MacroMenuView::~MacroMenuView() {
    clearAdded();
}

void MacroMenuView::clearAdded() {
    // Only top-level items are removed from the bar; deleting the popups and command actions
    // afterwards also takes them out of any menu holding them.
    for (const QPointer<QAction>& a : added_)
        if (a) bar_.removeAction(a);
    added_.clear();
    qDeleteAll(popups_);
    popups_.clear();
    qDeleteAll(owned_);
    owned_.clear();
    commandActions_.clear();
}

QAction* MacroMenuView::commandAction(int n) const {
    // Null for n outside the table, or for a command that is not on the bar drawn now.
    return n >= 0 && n < commandActions_.size() ? commandActions_[n] : nullptr;
}

void MacroMenuView::addEntries(QWidget& into, const std::vector<MacroMenus::Entry>& entries,
                               QAction* before) {
    for (const MacroMenus::Entry& e : entries) {
        QAction* a = nullptr;
        if (e.popup) {
            auto* m = new QMenu(QString::fromStdString(menus_.popup(e.ref).text));
            popups_.push_back(m);
            // A popup's entries are appended in order, since before is null there.
            addEntries(*m, menus_.popup(e.ref).entries, nullptr);
            a = m->menuAction();
        } else {
            const MacroMenus::Command& c = menus_.commands()[std::size_t(e.ref)];
            a = new QAction(QString::fromStdString(c.text));
            owned_.push_back(a);
            a->setEnabled(c.state == 0);
            // Example: command ref 3 reports kFirstMenuCommand + 3 when chosen.
            const int id = kFirstMenuCommand + e.ref;
            QObject::connect(a, &QAction::triggered, a, [this, id] { menus_.chosen(id); });
            if (commandActions_.size() <= e.ref) commandActions_.resize(e.ref + 1);
            commandActions_[e.ref] = a;
        }
        into.insertAction(before, a);
        // Only items placed directly on the bar go into added_, because clearAdded removes just
        // those from the bar.
        if (&into == &bar_) added_.push_back(a);
    }
}

void MacroMenuView::sync() {
    // drawn_ starts at the largest 64-bit value, so the first call draws for any other revision.
    if (drawn_ == menus_.revision()) return;
    drawn_ = menus_.revision();
    clearAdded();
    const bool own = menus_.currentBar() == kOwnBar;
    for (const QPointer<QAction>& a : own_)
        if (a) a->setVisible(own);
    // The last of the program's own actions is taken as Help, and macro entries on the program's
    // bar go before it; on a macro bar, or with no own actions, they are appended.
    QAction* help = own && !own_.isEmpty() ? own_.back().data() : nullptr;
    addEntries(bar_, menus_.entries(menus_.currentBar()), help);
}

} // namespace telvora::macro
