// The numbered texts of the program (messages, captions, menu texts), read from
// resources/strings/*.txt. Each line there is "NUMBER<TAB>TEXT"; "#" starts a comment line.
// Texts keep their "^" marks; lineBreaks() turns them into line breaks for display.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace telvora::base {

class StringTable {
public:
    // The table built from every embedded strings/*.txt resource.
    static const StringTable& builtIn();

    // Parses one file's text into the table; later entries replace earlier ones.
    void parse(std::string_view text);

    // The text, or an empty string for an unknown number.
    std::string text(int id) const;
    bool has(int id) const { return texts_.count(id) != 0; }
    std::size_t size() const { return texts_.size(); }

private:
    std::map<int, std::string> texts_;
};

// Shorthand for StringTable::builtIn().text(id).
std::string str(int id);

// The message text of a box or status line: the text cut to 80 characters, then the
// extra text cut to 80 characters.
std::string composeMessage(int id, std::string_view extra);

// Every "^" replaced by a line break.
std::string lineBreaks(std::string_view text);

} // namespace telvora::base
