// IniFile: a list of lines, each classified once, looked up by walking sections.
#include "platform/ini_file.h"

#include "platform/ascii.h"

#include <cerrno>

namespace telvora::platform {

namespace {

constexpr std::size_t npos = std::string::npos;
// A 4 MiB cap passed to readFile.
constexpr std::size_t kMaxIniBytes = 4u << 20;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A '\r' is trimmed only at the end, so a stray carriage return after the content is dropped.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool hasBreak(std::string_view s) {
    return s.find_first_of("\r\n") != npos;
}

} // namespace

// raw is kept verbatim for text(). Anything that is not a section or an entry, including a "["
// without "]", stays Kind::Other and is written back untouched. Text after the "]" is ignored.
IniFile::Line IniFile::parseLine(std::string_view raw) {
    Line line;
    line.raw = std::string(raw);
    std::string_view t = trim(raw);
    if (t.empty() || t.front() == ';' || t.front() == '#') return line;
    if (t.front() == '[') {
        std::size_t close = t.find(']');
        if (close == npos) return line;
        line.kind = Kind::Section;
        line.name = std::string(trim(t.substr(1, close - 1)));
        return line;
    }
    // The key is the text before the first '=', so a value may itself contain '='.
    std::size_t eq = t.find('=');
    if (eq == npos) return line;
    line.kind = Kind::Entry;
    line.name = std::string(trim(t.substr(0, eq)));
    line.value = std::string(trim(t.substr(eq + 1)));
    return line;
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    std::size_t nl = text.find('\n');
    // The line ending is taken from the first line only. text() writes every line with it, so
    // mixed endings become uniform on save.
    if (nl != npos && nl > 0 && text[nl - 1] == '\r') ini.eol_ = "\r\n";
    while (!text.empty()) {
        nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        ini.lines_.push_back(parseLine(raw));
        // A final line break adds no empty line, since the loop stops once text is empty.
        text.remove_prefix(nl == npos ? text.size() : nl + 1);
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const std::string& path, std::string* reason) {
    ReadResult r = readFile(path, kMaxIniBytes);
    if (r.data) return parse(*r.data);
    if (r.errnum == ENOENT) return IniFile();
    if (reason) *reason = r.reason;
    return std::nullopt;
}

// A repeated header reopens its section, so a key is found in any block of that name. The first
// matching entry in file order wins.
std::size_t IniFile::find(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Section)
            inSection = equalsIgnoreCase(l.name, section);
        else if (inSection && l.kind == Kind::Entry && equalsIgnoreCase(l.name, key))
            return i;
    }
    return npos;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    std::size_t i = find(section, key);
    if (i == npos) return std::nullopt;
    return lines_[i].value;
}

std::string IniFile::value(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
    auto v = get(section, key);
    return v ? *v : std::string(fallback);
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (key.empty() || hasBreak(section) || hasBreak(key) || key.find('=') != npos ||
        section.find(']') != npos || key.front() == '[' || key.front() == ';' || key.front() == '#')
        return false;
    value = value.substr(0, value.find_first_of("\r\n"));
    if (std::size_t i = find(section, key); i != npos) {
        Line& l = lines_[i];
        // The entry is rebuilt from its stored name, so the key keeps its written case. The raw
        // line becomes "name=value" and loses its original spacing.
        l = parseLine(l.name + "=" + std::string(value));
        return true;
    }
    Line entry = parseLine(std::string(key) + "=" + std::string(value));
    // After the last entry of the section's first block, else right after its header.
    std::size_t insertAt = npos;
    // Only the first block with a matching header is used. insertAt starts just after the header
    // and moves past each entry up to the next section, so trailing comments of the block stay
    // below the new entry.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Section || !equalsIgnoreCase(lines_[i].name, section)) continue;
        insertAt = i + 1;
        for (std::size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
            if (lines_[j].kind == Kind::Entry) insertAt = j + 1;
        break;
    }
    if (insertAt != npos) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
        return true;
    }
    // A blank line separates the new section unless the file already ends with a blank line.
    if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(parseLine(""));
    lines_.push_back(parseLine("[" + std::string(section) + "]"));
    lines_.push_back(std::move(entry));
    return true;
}

bool IniFile::remove(std::string_view section, std::string_view key) {
    std::size_t i = find(section, key);
    if (i == npos) return false;
    // Only the first occurrence is erased; a duplicate further down then becomes what get returns.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Kind::Section) continue;
        bool seen = false;
        // Duplicates are compared without regard to case, and the first spelling seen is kept.
        for (const auto& s : out)
            seen = seen || equalsIgnoreCase(s, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    bool inSection = false;
    for (const Line& l : lines_) {
        // Keys are gathered from every block of the section, in file order.
        if (l.kind == Kind::Section) inSection = equalsIgnoreCase(l.name, section);
        if (!inSection || l.kind != Kind::Entry) continue;
        bool seen = false;
        for (const auto& k : out)
            seen = seen || equalsIgnoreCase(k, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += eol_;
    }
    return out;
}

FileResult IniFile::save(const std::string& path, mode_t mode) const {
    return replaceFile(path, text(), mode);
}

} // namespace telvora::platform
