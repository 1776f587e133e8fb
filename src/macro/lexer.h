// The macro source lexer: one token at a time, the keyword table first. LF, CR and CR LF
// all end a line; the line counter and the offset of the line's first byte follow them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace telvora::macro {

inline constexpr std::size_t kMaxTokenText = 255;

enum class TokenKind {
    Keyword,
    IntName,
    StrName,
    Label,
    Number,
    String,
    EndOfText,  // end of the text or a zero byte
    BadLiteral, // unterminated or over-long string literal
    BadToken,   // a delimiter that starts no keyword, or an over-long name
};

struct Token {
    TokenKind kind = TokenKind::EndOfText;
    int keyword = -1;
    std::string text; // names upper-cased; literal contents; number digits
    std::int32_t number = 0;
    int line = 1;                 // line the token starts on
    std::uint32_t lineOffset = 0; // byte offset of that line's first character
    bool firstOnLine = false;
    bool followedByEquals = false; // names: the next non-blank character is '='

    bool is(int kw) const { return kind == TokenKind::Keyword && keyword == kw; }
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Reads the next token; blanks and comments before it are skipped.
    Token next();

    // Skips blanks and comments; afterwards line() and lineOffset() describe the position.
    void skipBlanks();
    void seek(std::size_t pos, int line, std::uint32_t lineOffset);

    std::size_t position() const { return pos_; }
    int line() const { return line_; }
    std::uint32_t lineOffset() const { return lineStart_; }

    static bool isBlank(unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
    static bool isDelimiter(unsigned char c);

private:
    unsigned char at(std::size_t i) const { return i < text_.size() ? text_[i] : 0; }
    void newLine(std::size_t nextLineStart);
    int matchKeyword() const;
    void readLiteral(Token& t);
    void readWord(Token& t);

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::uint32_t lineStart_ = 0;
    int lastTokenLine_ = 0;
};

} // namespace telvora::macro
