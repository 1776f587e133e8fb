// The edited key map and its file operations.
#include "document.h"

#include "terminal/keys/default_maps.h"
#include "terminal/keys/key_map_loader.h"

#include <algorithm>
#include <cctype>

namespace telvora::keymap {

namespace keys = terminal::keys;

// Upper-cases each byte through unsigned char, so that toupper gets a valid value, and adds ".KBD"
// only when no dot appears anywhere; for example "vt100" gives "VT100.KBD" and "my.map" gives
// "MY.MAP".
std::string normalizedFileName(std::string_view typed) {
    std::string name(typed);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name.find('.') == std::string::npos) name += ".KBD";
    return name;
}

// A new map has no file name and counts as saved, so hasUnsavedChanges stays false until a slot
// changes or the dialog marks it unsaved.
void Document::create(NewKind kind) {
    switch (kind) {
    case NewKind::None: map_ = keys::KeyMap{}; break;
    case NewKind::Ansi: map_ = keys::builtInMap(keys::BuiltInMap::Ansi); break;
    case NewKind::Vt52: map_ = keys::builtInMap(keys::BuiltInMap::Vt52); break;
    case NewKind::Vt102: map_ = keys::builtInMap(keys::BuiltInMap::Vt102); break;
    }
    fileName_.clear();
    loaded_ = true;
    saved_ = true;
}

keys::KbdStatus Document::open(const std::filesystem::path& file) {
    auto read = keys::readKbdFile(file);
    if (read.status != keys::KbdStatus::Ok) return read.status;
    map_ = read.map;
    // Only the normalized file name is kept and not the directory it was opened from, so save()
    // writes into the session directory.
    fileName_ = normalizedFileName(file.filename().string());
    loaded_ = true;
    saved_ = true;
    return read.status;
}

std::filesystem::path Document::savePath(std::string_view name) const {
    return keys::sessionDirectoryFile(sessionDir_, name);
}

keys::KbdStatus Document::save() {
    auto status = keys::writeKbdFile(savePath(), map_);
    if (status == keys::KbdStatus::Ok) saved_ = true;
    return status;
}

// Compares with a copy of the whole map, so storing bytes equal to the current ones does not mark
// the map unsaved.
void Document::setSlot(int slot, std::string_view bytes) {
    auto before = map_;
    map_.setSlot(slot, bytes);
    if (!(map_ == before)) saved_ = false;
}

} // namespace telvora::keymap
