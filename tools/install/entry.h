// The three kinds of question: a line of text, a numbered menu answered by one key, and
// yes/no. Each returns nothing when the user pressed Esc (or the input ended).
#pragma once
#include "console.h"

#include <cstddef>
#include <optional>
#include <string>

namespace telvora::install {

enum class Charset {
    DosText,      // letters, digits, ":" and "\" (names, paths, passwords)
    ModemCommand, // every printable character but the blank and the ones a DOS batch line
                  // would take as redirection or a variable ("<", ">", "|", "%")
};

struct EntryRule {
    Charset charset = Charset::DosText;
    std::size_t maxLength = 80;
    bool mayBeEmpty = false;
};

// The character as entered (letters upper-cased), or 0 when the field refuses it.
char acceptChar(Charset charset, char c);

// Shows `lineStart` (the label on the entry's line, if any) and `initial` as if typed,
// and edits it: Backspace removes the last character, Enter ends the entry (not while
// empty unless the rule allows it), cursor and function keys are skipped, refused
// characters are ignored. lineStart and the text together must fit one screen line.
std::optional<std::string> enterText(Console& con, std::string_view lineStart, std::string initial,
                                     const EntryRule& rule);

// Waits for "1" .. count (answered as 0 .. count-1) or Enter (the default).
std::optional<int> chooseByKey(Console& con, int count, int defaultChoice);

// Y or N in either case, Enter for yes; the answer is echoed.
std::optional<bool> askYesNo(Console& con);

} // namespace telvora::install
