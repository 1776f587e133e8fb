/*
 * Keeps three maps: which commands are built, which are enabled, and what text overrides apply. An
 * item shows as enabled only when it is both built and enabled. The constructor builds and enables
 * the commands that are always available.
 */
#include "shell/menu_state.h"

#include "shell/command_ids.h"

namespace telvora::shell {

MenuState::MenuState() {
    // Always there: exit, about, defaults, the tools and help.
    for (int id : {cmd::Exit, cmd::About, cmd::SystemDefaults, cmd::ToolClipboard, cmd::ToolControl,
                   cmd::ToolPrintManager, cmd::ToolKeymap, cmd::ToolDialogEditor, cmd::ToolUtility,
                   cmd::HelpIndex, cmd::HelpKeyboard, cmd::HelpCommands, cmd::HelpProcedures,
                   cmd::HelpUsingHelp, cmd::HelpMacroReference}) {
        provide(id);
        enable(id);
    }
}

bool MenuState::enabled(int id) const {
    // Enabling a command that has not been built is recorded, but it reads false until provide is
    // called.
    if (!provided(id)) return false;
    auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

std::string MenuState::text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

} // namespace telvora::shell
