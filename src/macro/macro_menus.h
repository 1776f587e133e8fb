// The menus a macro makes: up to 16 bars, popups and commands (menu ids 1500 + n in order of
// creation, each with the value MENU? reports), which bar the main window shows, and what
// the macro added to the program's own bar. The main window draws this model
// (macro/ui/macro_menu_view.h) and tells it which command was chosen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvora::macro {

inline constexpr int kOwnBar = 1; // the program's own menu bar as the macro sees it
inline constexpr int kMaxBars = 16;
inline constexpr int kMaxPopups = 64;
inline constexpr int kMaxMenuCommands = 100;
inline constexpr int kFirstMenuCommand = 1500;

class MacroMenus {
public:
    // An entry of a bar or popup: a popup (by handle) or a command (by index).
    struct Entry {
        bool popup = false;
        int ref = 0;
    };
    struct Popup {
        std::string text;
        std::vector<Entry> entries;
    };
    struct Command {
        int value = 0;
        std::string text;
        int state = 0; // 0 enabled, 1 greyed, 2 disabled
    };

    // ADDBAR: the handle of a new empty bar, 0 when all 16 are in use.
    int addBar();
    // ADDMENU(: a popup titled text in a bar, a popup or the program's bar; 0 when menu
    // names none of them or the popups are used up.
    int addMenu(int menu, std::string text);
    // ADDCOMMAND(: false when menu names nothing or the command table is full.
    bool addCommand(int menu, int value, std::string text);
    // ENABLEMENU( in a macro menu: the command with that value gets the state. In the
    // program's own bar the caller enables its menu id itself.
    void enableCommand(int value, int state);
    // SHOWBAR(: false when menu names no bar.
    bool showBar(int menu);
    int currentBar() const { return current_; }
    // A macro command was chosen: its value is kept for MENU? (menu ids outside the table
    // are ignored).
    void chosen(int menuId);
    // MENU?: the value of the last chosen command, then 0.
    int takeChosen();
    // The end of the macro: every bar, popup and command goes; the program's bar is shown.
    void clear();

    bool isBar(int handle) const;
    bool isPopup(int handle) const;
    const std::vector<Entry>& entries(int handle) const; // of a bar, a popup or kOwnBar
    const Popup& popup(int handle) const { return popups_[std::size_t(handle - kPopupBase)]; }
    const std::vector<Command>& commands() const { return commands_; }
    // Changes since the model was made: the view redraws when it moves.
    std::uint64_t revision() const { return revision_; }

private:
    static constexpr int kBarBase = 0x100, kPopupBase = 0x200;
    std::vector<Entry>* entriesOf(int handle);

    std::vector<std::optional<std::vector<Entry>>> bars_ =
        std::vector<std::optional<std::vector<Entry>>>(kMaxBars);
    std::vector<Entry> own_; // added to the program's bar, before its Help popup
    std::vector<Popup> popups_;
    std::vector<Command> commands_;
    int current_ = kOwnBar;
    int chosen_ = 0;
    std::uint64_t revision_ = 0;
};

} // namespace telvora::macro
