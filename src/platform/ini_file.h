// Profile files in the INI format: "[Section]" headers and "key=value" lines. Sections and
// keys match without regard to case; values are kept as written (only the blanks around
// them are trimmed, no quoting or escapes). Writing back changes only the lines it must:
// other sections, keys, comments (";" or "#") and their order stay as they were.
#pragma once
#include "platform/atomic_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::platform {

class IniFile {
public:
    IniFile() = default;
    static IniFile parse(std::string_view text);
    // A missing file gives an empty IniFile; other failures give nothing and the reason.
    static std::optional<IniFile> load(const std::string& path, std::string* reason = nullptr);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key,
                      std::string_view fallback = {}) const;
    // Sets or adds a key (the section is added at the end when missing). Refuses names with
    // line breaks, "=" in a key or "]" in a section; a value is cut at its first line break.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool remove(std::string_view section, std::string_view key);

    std::vector<std::string> sections() const;                     // as written, first seen
    std::vector<std::string> keys(std::string_view section) const; // as written

    std::string text() const;
    FileResult save(const std::string& path, mode_t mode = 0644) const;

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;   // the line as written (without its line break)
        std::string name;  // section name or key, trimmed
        std::string value; // entry value, trimmed
    };
    static Line parseLine(std::string_view raw);
    // Index of the line holding key in section, or npos.
    std::size_t find(std::string_view section, std::string_view key) const;

    std::vector<Line> lines_;
    std::string eol_ = "\n";
};

} // namespace telvora::platform
