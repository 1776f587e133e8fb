/*
 * Parses the line-based menu text into popups: POPUP with a quoted title and a help number, ITEM
 * with an id and quoted text, SEPARATOR, and END. Blank lines and lines starting with # are
 * skipped. Any other line, a nested or unterminated popup, or a bad field rejects the whole text.
 * mainMenu parses its resource once and falls back to an empty menu.
 */
#include "shell/menu_model.h"

#include "base/resources.h"
#include "shell/command_ids.h"

#include <charconv>
#include <sstream>

namespace telvora::shell {
namespace {

// Reads `"text"` from the front of s (escapes: \t, \", \\).
std::optional<std::string> quoted(std::string_view s) {
    // The first quote anywhere on the line is used, so the ITEM id placed before it is not read as
    // text. A backslash takes the next character literally, except that \t becomes a tab.
    auto open = s.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    std::string out;
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return out;
        if (c == '\\' && i + 1 < s.size()) {
            c = s[++i];
            if (c == 't') c = '\t';
        }
        out.push_back(c);
    }
    // There is no closing quote.
    return std::nullopt;
}

std::optional<int> number(std::string_view s) {
    // from_chars stops at the first non-digit, so for "ITEM 301 "Copy"" the text after the id is
    // ignored and 301 is read.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc()) return std::nullopt;
    return v;
}

} // namespace

std::optional<std::vector<MenuPopup>> parseMenu(std::string_view text) {
    std::vector<MenuPopup> menu;
    bool inPopup = false;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = line;
        // Trailing CR and spaces are dropped so CRLF text parses; keywords such as END must
        // otherwise match exactly.
        while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
            l.remove_suffix(1);
        if (l.empty() || l.front() == '#') continue;
        if (l.starts_with("POPUP ")) {
            auto title = quoted(l);
            // The help number follows the last quote. For example, POPUP "&File" 7 gives 7.
            auto help = number(l.substr(l.rfind('"') + 1));
            if (!title || !help || inPopup) return std::nullopt;
            menu.push_back({*title, *help, {}});
            inPopup = true;
        } else if (l == "END" && inPopup) {
            inPopup = false;
        } else if (l == "SEPARATOR" && inPopup) {
            // A separator is stored as id 0 with empty text.
            menu.back().items.push_back({0, ""});
        } else if (l.starts_with("ITEM ") && inPopup) {
            auto id = number(l.substr(5));
            auto text = quoted(l);
            // Ids must be positive because 0 marks a separator.
            if (!id || !text || *id <= 0) return std::nullopt;
            menu.back().items.push_back({*id, *text});
        } else {
            return std::nullopt;
        }
    }
    if (inPopup) return std::nullopt;
    return menu;
}

const std::vector<MenuPopup>& mainMenu() {
    // Initialised once on first use. A missing resource or malformed text gives an empty menu.
    static const std::vector<MenuPopup> menu = [] {
        auto text = base::resource("menus/main.menu");
        auto parsed = text ? parseMenu(*text) : std::nullopt;
        return parsed.value_or(std::vector<MenuPopup>{});
    }();
    return menu;
}

int helpContextForItem(int id, int current) {
    // The range is inclusive at both ends.
    if (id >= 200 && id <= 304) return id;
    if (id == cmd::ContextHelp) return 1;
    return current;
}

} // namespace telvora::shell
