/*
 * Keeps a dialog's control state as plain records in a map keyed by control id, with no widgets.
 * The constructor seeds one record per id-bearing control from its template, and each getter or
 * setter finds that record by id. An unknown id makes a setter do nothing, and makes a getter
 * return an empty text or list, false, or -1.
 */
#include "dialogs/dialog_items.h"

namespace telvora::dialogs {

MemoryDialogItems::MemoryDialogItems(const DialogTemplate& t) {
    for (const auto& c : t.controls) {
        // Controls with a negative id get no record. Among controls sharing an id, the last one's
        // record replaces the earlier ones.
        if (c.id < 0) continue;
        Item item;
        item.tmpl = c;
        item.text = c.caption;
        item.enabled = !c.has(FlagDisabled);
        item.visible = !c.has(FlagHidden);
        items_[c.id] = item;
    }
}

MemoryDialogItems::Item* MemoryDialogItems::find(int id) {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}
const MemoryDialogItems::Item* MemoryDialogItems::find(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

std::string MemoryDialogItems::text(int id) const {
    auto* i = find(id);
    return i ? i->text : std::string();
}
void MemoryDialogItems::setText(int id, std::string_view text) {
    if (auto* i = find(id)) {
        i->text = std::string(text);
        // Cuts the text to maxLength bytes: "abcdef" with maxLength 4 becomes "abcd". 0 or less
        // means no cut.
        if (i->tmpl.maxLength > 0 && i->text.size() > std::size_t(i->tmpl.maxLength))
            i->text.resize(i->tmpl.maxLength);
    }
}
bool MemoryDialogItems::checked(int id) const {
    auto* i = find(id);
    return i && i->checked;
}
void MemoryDialogItems::setChecked(int id, bool on) {
    if (auto* i = find(id)) i->checked = on;
}
bool MemoryDialogItems::enabled(int id) const {
    auto* i = find(id);
    return i && i->enabled;
}
void MemoryDialogItems::setEnabled(int id, bool on) {
    if (auto* i = find(id)) i->enabled = on;
}
void MemoryDialogItems::setVisible(int id, bool on) {
    if (auto* i = find(id)) i->visible = on;
}
bool MemoryDialogItems::visible(int id) const {
    auto* i = find(id);
    return i && i->visible;
}
std::vector<std::string> MemoryDialogItems::listItems(int id) const {
    auto* i = find(id);
    return i ? i->list : std::vector<std::string>();
}
void MemoryDialogItems::setListItems(int id, const std::vector<std::string>& items) {
    if (auto* i = find(id)) {
        i->list = items;
        // A new list drops any selection.
        i->selection = -1;
    }
}
int MemoryDialogItems::selection(int id) const {
    auto* i = find(id);
    return i ? i->selection : -1;
}
void MemoryDialogItems::setSelection(int id, int index) {
    if (auto* i = find(id))
        i->selection = index >= 0 && std::size_t(index) < i->list.size() ? index : -1;
}

} // namespace telvora::dialogs
