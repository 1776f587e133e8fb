// The key map being edited in tvkeymap: its bytes, its file name and whether it is saved.
// Files are opened from any directory and saved into the session-file directory.
#pragma once
#include "terminal/keys/kbd_file.h"

#include <filesystem>
#include <string>

namespace telvora::keymap {

enum class NewKind { None = 100, Ansi = 101, Vt52 = 102, Vt102 = 103 }; // radio button ids

// A typed file name as stored: upper case, with ".KBD" added when it has no ".".
std::string normalizedFileName(std::string_view typed);

class Document {
public:
    explicit Document(std::filesystem::path sessionDir) : sessionDir_(std::move(sessionDir)) {}

    bool loaded() const { return loaded_; }
    bool saved() const { return saved_; }
    const std::string& fileName() const { return fileName_; }
    const std::filesystem::path& sessionDir() const { return sessionDir_; }
    const terminal::keys::KeyMap& map() const { return map_; }

    // None is 680 zero bytes: no key sends anything, not even Enter.
    void create(NewKind kind);
    // On failure the map in memory is unchanged.
    terminal::keys::KbdStatus open(const std::filesystem::path& file);
    // Writes into the session-file directory under the file name (an existing file whose
    // name differs only in case is replaced).
    terminal::keys::KbdStatus save();

    void setFileName(std::string name) { fileName_ = std::move(name); }
    // Where save() writes a file of this name.
    std::filesystem::path savePath(std::string_view name) const;
    std::filesystem::path savePath() const { return savePath(fileName_); }

    // Stores the editor's bytes (cut to a slot's 9); a change marks the map unsaved.
    void setSlot(int slot, std::string_view bytes);
    // The keyboard dialog was closed with Ok.
    void markUnsaved() { saved_ = false; }
    // For the remapper's New/Open/Exit questions.
    bool hasUnsavedChanges() const { return loaded_ && !saved_; }

private:
    std::filesystem::path sessionDir_;
    terminal::keys::KeyMap map_;
    std::string fileName_;
    bool loaded_ = false;
    bool saved_ = true;
};

} // namespace telvora::keymap
