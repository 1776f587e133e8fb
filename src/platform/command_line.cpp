// Word splitting of command lines (no expansion, no shell).
#include "platform/command_line.h"

namespace telvora::platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool escapableInDoubleQuotes(char c) {
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

} // namespace

// Scans left to right; inWord records that a word has begun, so an empty quoted pair such as ''
// still yields an empty argument. On any error it returns no words and only the message. Example:
// a 'b c'"d" gives the two words "a" and "b cd".
SplitResult splitCommandLine(std::string_view line) {
    SplitResult r;
    std::string word;
    bool inWord = false;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (isBlank(c)) {
            if (inWord) r.args.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            // A lone backslash as the last character has nothing to take literally, so the whole
            // line is refused.
            if (i + 1 >= line.size()) return {{}, "backslash at the end of the command"};
            word += line[i + 1];
            i += 2;
        } else if (c == '\'') {
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) return {{}, "unterminated single quote"};
            word.append(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) return {{}, "unterminated double quote"};
                char d = line[i];
                if (d == '"') break;
                // Inside double quotes, a backslash before any other character stays in the word:
                // "a\n" keeps both the backslash and the n.
                if (d == '\\' && i + 1 < line.size() && escapableInDoubleQuotes(line[i + 1])) {
                    word += line[i + 1];
                    i += 2;
                } else {
                    word += d;
                    ++i;
                }
            }
            // Steps past the closing double quote that ended the inner loop.
            ++i;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord) r.args.push_back(std::move(word));
    // A line of only blanks produces no words, and that is reported as an error rather than as
    // success.
    if (r.args.empty()) r.error = "empty command";
    return r;
}

} // namespace telvora::platform
