#include "shell/menu_state.h"

namespace telvora::shell {

MenuState::MenuState() {
    // Always there: exit, about, defaults, the tools and help.
    for (int id : {211, 212, 219, 224, 225, 226, 227, 228, 229, 300, 301, 302, 303, 304, 305}) {
        provide(id);
        enable(id);
    }
}

bool MenuState::enabled(int id) const {
    if (!provided(id)) return false;
    auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

std::string MenuState::text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

} // namespace telvora::shell
