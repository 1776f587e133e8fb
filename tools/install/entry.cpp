// Line entry, one-key menus and yes/no questions on a Console.
#include "entry.h"

#include <cstring>

namespace telvora::install {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

char acceptChar(Charset charset, char c) {
    // Letters are upper-cased and digits pass in both charsets; DosText adds only ":" and "\".
    if (isAsciiLetter(c)) return upper(c);
    if (c >= '0' && c <= '9') return c;
    if (charset == Charset::DosText) return (c == ':' || c == '\\') ? c : 0;
    // ModemCommand keeps 0x21-0x7E minus "<>|%"; the blank, controls and bytes of 0x80 and up fail
    // one of the two bounds whether char is signed or not, and c > ' ' also keeps strchr from
    // matching the string's terminating zero.
    bool graphic = c > ' ' && c < 0x7f;
    return graphic && !std::strchr("<>|%", c) ? c : 0;
}

std::optional<std::string> enterText(Console& con, std::string_view lineStart, std::string initial,
                                     const EntryRule& rule) {
    std::string text = std::move(initial);
    con.write(std::string(lineStart) + text);
    for (;;) {
        Key k = con.readKey();
        switch (k.kind) {
        case KeyKind::Esc:
        // Esc and end of input both abandon the entry, dropping whatever was typed.
        case KeyKind::Closed: return std::nullopt;
        case KeyKind::Extended: break;
        case KeyKind::Enter:
            // Enter on an empty line is ignored unless mayBeEmpty is set, and the loop keeps
            // waiting.
            if (!text.empty() || rule.mayBeEmpty) {
                con.write("\n");
                return text;
            }
            break;
        case KeyKind::Backspace:
            if (!text.empty()) {
                // The line is drawn again rather than backed over with BS: a terminal
                // whose cursor waits at the right margin would erase the wrong column.
                text.pop_back();
                con.clearLine();
                con.write(std::string(lineStart) + text);
            }
            break;
        case KeyKind::Char:
            // A character is added only when the charset accepts it and the text is under
            // maxLength; the accepted form is what gets echoed, so a typed "a" appears as "A".
            if (char c = acceptChar(rule.charset, k.ch); c && text.size() < rule.maxLength) {
                text += c;
                con.write(std::string_view(&c, 1));
            }
            break;
        }
    }
}

std::optional<int> chooseByKey(Console& con, int count, int defaultChoice) {
    for (;;) {
        Key k = con.readKey();
        switch (k.kind) {
        case KeyKind::Esc:
        case KeyKind::Closed: return std::nullopt;
        case KeyKind::Enter: return defaultChoice;
        case KeyKind::Char:
            // With count 3, keys "1" to "3" return 0 to 2; any other character is ignored.
            if (k.ch >= '1' && k.ch < '1' + count) return k.ch - '1';
            break;
        default: break;
        }
    }
}

std::optional<bool> askYesNo(Console& con) {
    for (;;) {
        Key k = con.readKey();
        switch (k.kind) {
        case KeyKind::Esc:
        case KeyKind::Closed: return std::nullopt;
        // Enter counts as yes and echoes "Y", so the screen shows the answer taken.
        case KeyKind::Enter: con.write("Y\n"); return true;
        case KeyKind::Char:
            if (upper(k.ch) == 'Y' || upper(k.ch) == 'N') {
                con.write(upper(k.ch) == 'Y' ? "Y\n" : "N\n");
                return upper(k.ch) == 'Y';
            }
            break;
        default: break;
        }
    }
}

} // namespace telvora::install
