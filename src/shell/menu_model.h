// The main menu as data (resources/menus/main.menu): popups with their help context and
// items with their command ids. The window builds its menu bar from this.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::shell {

struct MenuItem {
    int id = 0; // 0 = separator
    std::string text;
};

struct MenuPopup {
    std::string title;
    int helpContext = 0;
    std::vector<MenuItem> items;
};

// Parses the menu text; nothing when it is malformed.
std::optional<std::vector<MenuPopup>> parseMenu(std::string_view text);

// The main menu compiled into the program.
const std::vector<MenuPopup>& mainMenu();

// The help context while a menu item is highlighted: ids 200..304 are their own
// context, 900 becomes 1, others leave it unchanged (returns `current`).
int helpContextForItem(int id, int current);

} // namespace telvora::shell
