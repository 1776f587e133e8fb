/*
 * Keeps the macro menus as plain tables. Bars live in 16 fixed optional slots with handles 0x100
 * plus the slot. Popups and commands are appended in order of creation: popup handles are 0x200
 * plus the index, and command menu ids are kFirstMenuCommand plus the index. Each entry of a bar
 * or popup refers to a popup handle or a command index. Every change bumps revision_, and only
 * clear() removes anything.
 */
#include "macro/macro_menus.h"

namespace telvora::macro {

// Returns 0 when no slot is free; 0 is never a bar, popup or kOwnBar handle.
int MacroMenus::addBar() {
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (bars_[i]) continue;
        bars_[i].emplace();
        ++revision_;
        return kBarBase + int(i);
    }
    return 0;
}

bool MacroMenus::isBar(int handle) const {
    const int i = handle - kBarBase;
    return i >= 0 && i < kMaxBars && bars_[std::size_t(i)].has_value();
}

// Popups are only removed all at once by clear(), so any index below the count is a live popup.
bool MacroMenus::isPopup(int handle) const {
    const int i = handle - kPopupBase;
    return i >= 0 && i < int(popups_.size());
}

std::vector<MacroMenus::Entry>* MacroMenus::entriesOf(int handle) {
    if (handle == kOwnBar) return &own_;
    if (isBar(handle)) return &*bars_[std::size_t(handle - kBarBase)];
    if (isPopup(handle)) return &popups_[std::size_t(handle - kPopupBase)].entries;
    return nullptr;
}

const std::vector<MacroMenus::Entry>& MacroMenus::entries(int handle) const {
    // A handle naming nothing gives an empty list. The const_cast is there only to share
    // entriesOf, which does not change the model.
    static const std::vector<Entry> none;
    auto* self = const_cast<MacroMenus*>(this);
    const auto* e = self->entriesOf(handle);
    return e ? *e : none;
}

int MacroMenus::addMenu(int menu, std::string text) {
    std::vector<Entry>* parent = entriesOf(menu);
    if (!parent || int(popups_.size()) == kMaxPopups) return 0;
    // The handle comes from the count before the append, so it is the new popup's index plus
    // kPopupBase.
    const int handle = kPopupBase + int(popups_.size());
    popups_.push_back({std::move(text), {}});
    // entriesOf() may point into popups_, which just grew
    entriesOf(menu)->push_back({true, handle});
    ++revision_;
    return handle;
}

bool MacroMenus::addCommand(int menu, int value, std::string text) {
    std::vector<Entry>* parent = entriesOf(menu);
    if (!parent || int(commands_.size()) == kMaxMenuCommands) return false;
    // The entry holds the command's index, so the third command added has index 2 and menu id
    // 1502.
    parent->push_back({false, int(commands_.size())});
    commands_.push_back({value, std::move(text), 0});
    ++revision_;
    return true;
}

void MacroMenus::enableCommand(int value, int state) {
    // Only the first command with that value changes. An unknown value changes nothing and leaves
    // revision_ as it is.
    for (Command& c : commands_)
        if (c.value == value) {
            c.state = state;
            ++revision_;
            return;
        }
}

bool MacroMenus::showBar(int menu) {
    if (menu != kOwnBar && !isBar(menu)) return false;
    current_ = menu;
    ++revision_;
    return true;
}

void MacroMenus::chosen(int menuId) {
    // Menu id 1502 picks commands_[2] when at least three commands exist.
    const int n = menuId - kFirstMenuCommand;
    if (n >= 0 && n < int(commands_.size())) chosen_ = commands_[std::size_t(n)].value;
}

int MacroMenus::takeChosen() {
    const int v = chosen_;
    chosen_ = 0;
    return v;
}

void MacroMenus::clear() {
    for (auto& b : bars_)
        b.reset();
    own_.clear();
    popups_.clear();
    commands_.clear();
    current_ = kOwnBar;
    chosen_ = 0;
    ++revision_;
}

} // namespace telvora::macro
