/*
 * Builds the numbered text table once, on the first call to builtIn(), by parsing each embedded
 * strings/ resource in turn, so a number in a later file replaces an earlier one. parse reads one
 * line at a time and drops a trailing CR. It skips blank lines, "#" lines and lines without a tab.
 */
#include "base/string_table.h"

#include "base/resources.h"

#include <charconv>

namespace telvora::base {

const StringTable& StringTable::builtIn() {
    // A function-local static is initialised once, on first use.
    static const StringTable table = [] {
        StringTable t;
        for (const auto& f : base::resourcesUnder("strings/"))
            t.parse(f.data);
        return t;
    }();
    return table;
}

void StringTable::parse(std::string_view text) {
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        int id = 0;
        auto [p, ec] = std::from_chars(line.data(), line.data() + tab, id);
        // The part before the tab must be exactly an integer: "12a\tX" and " 12\tX" are skipped,
        // while "-3\tX" is kept.
        if (ec != std::errc() || p != line.data() + tab) continue;
        texts_[id] = std::string(line.substr(tab + 1));
    }
}

std::string StringTable::text(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

std::string str(int id) {
    return StringTable::builtIn().text(id);
}

std::string composeMessage(int id, std::string_view extra) {
    // An id of 0 gives only the extra text. Each part is cut to 80 characters, so the result is at
    // most 160.
    std::string s = id ? str(id).substr(0, 80) : std::string();
    s.append(extra.substr(0, 80));
    return s;
}

std::string lineBreaks(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '^') c = '\n';
    return s;
}

} // namespace telvora::base
