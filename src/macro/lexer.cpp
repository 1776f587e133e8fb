/*
 * Turns macro source text into tokens, one per call to next(), which skips blanks and ';'
 * comments, stamps the token with its line data, tries the keyword table first and only then reads
 * a quoted literal or a word. Because at() yields 0 past the end, the end of the text and an
 * embedded zero byte look the same to every reader here. seek() repositions the lexer and resets
 * its line state, so tokenising can resume at any known point.
 */
#include "macro/lexer.h"

#include "macro/opcodes.h"

namespace telvora::macro {

namespace {

// ASCII-only upper-casing; every other byte passes through unchanged.
unsigned char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

} // namespace

// A word in readWord() runs up to the first of these; '\0' is included so the end of the text also
// ends a word.
bool Lexer::isDelimiter(unsigned char c) {
    switch (c) {
    case ' ':
    case '>':
    case '<':
    case '!':
    case '+':
    case '-':
    case '/':
    case '*':
    case '%':
    case '^':
    case '=':
    case '(':
    case ')':
    case ',':
    case '&':
    case '|':
    case '\t':
    case '\r':
    case '\n':
    case '\0': return true;
    default: return false;
    }
}

void Lexer::seek(std::size_t pos, int line, std::uint32_t lineOffset) {
    pos_ = pos;
    line_ = line;
    lineStart_ = lineOffset;
    // Clearing this makes the next token report firstOnLine for any nonzero line.
    lastTokenLine_ = 0;
}

void Lexer::newLine(std::size_t nextLineStart) {
    ++line_;
    lineStart_ = std::uint32_t(nextLineStart);
}

void Lexer::skipBlanks() {
    for (;;) {
        unsigned char c = at(pos_);
        if (c == '\r') {
            // CR LF moves past both bytes, so the LF does not count a second line end.
            pos_ += at(pos_ + 1) == '\n' ? 2 : 1;
            newLine(pos_);
        } else if (c == '\n') {
            newLine(++pos_);
        } else if (isBlank(c)) {
            ++pos_;
        } else if (c == ';') {
            // The comment stops before the line end, leaving it for the next loop pass to count as
            // a new line.
            while (pos_ < text_.size() && at(pos_) != '\r' && at(pos_) != '\n' && at(pos_) != 0)
                ++pos_;
        } else {
            return;
        }
    }
}

// The first entry of the keyword table that matches at the read position, or -1.
int Lexer::matchKeyword() const {
    // The first matching entry wins, so an entry that is a prefix of a later one hides it unless
    // its wordEnd test fails.
    for (int k = 0; k < kKeywordCount; ++k) {
        std::string_view kw = kOpTable[k].keyword;
        std::size_t i = 0;
        // Source bytes are upper-cased but keyword bytes are not, so a table entry containing
        // lower-case letters never matches.
        while (i < kw.size() && upper(at(pos_ + i)) == static_cast<unsigned char>(kw[i]))
            ++i;
        if (i != kw.size()) continue;
        if (kOpTable[k].wordEnd) {
            unsigned char after = at(pos_ + i);
            if (after != 0 && !isBlank(after)) continue;
        }
        return k;
    }
    return -1;
}

void Lexer::readLiteral(Token& t) {
    ++pos_;
    for (;;) {
        unsigned char c = at(pos_);
        if (c == 0 || c == '\r' || c == '\n') {
            t.kind = TokenKind::BadLiteral;
            return;
        }
        ++pos_;
        // A doubled quote stands for one quote character: "a""b" yields a"b, and a single quote
        // closes the literal.
        if (c == '"') {
            if (at(pos_) != '"') break;
            ++pos_;
        }
        // Checked before each push, so 255 characters fit and a 256th gives BadLiteral.
        if (t.text.size() == kMaxTokenText) {
            t.kind = TokenKind::BadLiteral;
            return;
        }
        t.text.push_back(char(c));
    }
    t.kind = TokenKind::String;
}

void Lexer::readWord(Token& t) {
    std::size_t start = pos_;
    while (!isDelimiter(at(pos_)))
        ++pos_;
    // Only reached when the byte here is a delimiter that matched no keyword; it is consumed so
    // the next call makes progress.
    if (pos_ == start) { // a delimiter that begins no keyword
        ++pos_;
        t.kind = TokenKind::BadToken;
        return;
    }
    if (pos_ - start > kMaxTokenText) {
        t.kind = TokenKind::BadToken;
        return;
    }
    std::string_view word = text_.substr(start, pos_ - start);
    // Digits are read up to the first non-digit, so "12AB" gives number 12 with text "12AB";
    // 4294967296 wraps to 0.
    if (word[0] >= '0' && word[0] <= '9') {
        std::uint32_t v = 0;
        for (char c : word) {
            if (c < '0' || c > '9') break;
            v = v * 10 + std::uint32_t(c - '0'); // 32-bit wrap, like the language's arithmetic
        }
        t.kind = TokenKind::Number;
        t.number = std::int32_t(v);
        t.text = std::string(word);
        return;
    }
    for (char c : word)
        t.text.push_back(char(upper(static_cast<unsigned char>(c))));
    char last = t.text.back();
    // The last character picks the kind: a trailing ':' makes a Label, a trailing '$' a StrName,
    // anything else an IntName.
    t.kind = last == ':' ? TokenKind::Label : last == '$' ? TokenKind::StrName : TokenKind::IntName;
    std::size_t p = pos_;
    // A look-ahead only; pos_ stays at the end of the word.
    while (at(p) == ' ' || at(p) == '\t')
        ++p;
    t.followedByEquals = at(p) == '=';
}

Token Lexer::next() {
    skipBlanks();
    Token t;
    t.line = line_;
    t.lineOffset = lineStart_;
    t.firstOnLine = line_ != lastTokenLine_;
    lastTokenLine_ = line_;
    if (at(pos_) == 0) {
        t.kind = TokenKind::EndOfText;
        return t;
    }
    int kw = matchKeyword();
    if (kw >= 0) {
        t.kind = TokenKind::Keyword;
        t.keyword = kw;
        t.text = std::string(kOpTable[kw].keyword);
        // Only the keyword's own bytes are consumed; a blank required by wordEnd is left for
        // skipBlanks().
        pos_ += kOpTable[kw].keyword.size();
        return t;
    }
    if (at(pos_) == '"')
        readLiteral(t);
    else
        readWord(t);
    return t;
}

} // namespace telvora::macro
