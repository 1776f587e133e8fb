#include "dialogs/dialog_template.h"

#include "base/resources.h"
#include "dialogs/design_template.h"
#include "dialogs/dialog_text.h"

namespace telvora::dialogs {

const ControlTemplate* DialogTemplate::control(int id) const {
    for (const auto& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::optional<DialogTemplate> builtInDialog(std::string_view name) {
    const std::string stem = "dialogs/" + std::string(name);
    auto text = base::resource(stem + ".dlg");
    if (!text) return std::nullopt;
    DialogTextRead whole = readDialogText(*text);
    if (!whole.ok()) return std::nullopt;
    // A dialog with more items than one design holds (the session editor's pages) goes on
    // in parts, each of which tvdlged opens on its own.
    for (int part = 2;; ++part) {
        auto more = base::resource(stem + "-" + std::to_string(part) + ".dlg");
        if (!more) break;
        DialogTextRead read = readDialogText(*more);
        if (!read.ok()) return std::nullopt;
        auto& items = whole.design.items;
        items.insert(items.end(), read.design.items.begin(), read.design.items.end());
    }
    return designTemplate(whole.design, std::string(name));
}

} // namespace telvora::dialogs
