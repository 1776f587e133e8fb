// Which menu items are enabled and what they read now. The core decides; the window
// shows it. Items whose feature is not built into this program stay greyed.
#pragma once
#include <map>
#include <set>
#include <string>

namespace telvora::shell {

class MenuState {
public:
    MenuState();

    // Marks a command as built; only built commands can ever be enabled.
    void provide(int id) { provided_.insert(id); }
    bool provided(int id) const { return provided_.count(id) != 0; }

    void enable(int id, bool on = true) { enabled_[id] = on; }
    bool enabled(int id) const;

    void setText(int id, const std::string& text) { texts_[id] = text; }
    // The text set for the item, or empty to keep the menu's own.
    std::string text(int id) const;

private:
    std::set<int> provided_;
    std::map<int, bool> enabled_;
    std::map<int, std::string> texts_;
};

} // namespace telvora::shell
