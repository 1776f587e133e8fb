// The compiler's statements, the label pre-scan, label resolution and the file driver.
#include "macro/compiler_impl.h"

#include "base/message_ids.h"
#include "base/string_table.h"

namespace telvora::macro {

namespace detail {

namespace {

bool isCloser(const Token& t) {
    return t.is(code(Op::Else)) || t.is(code(Op::Until)) || t.is(code(Op::Wend)) ||
           t.is(code(Op::CloseBrace)) || t.is(code(Op::Pend));
}

// The text of line number `line` (from 1), leading blanks skipped.
std::string lineText(std::string_view src, int line) {
    std::size_t pos = 0;
    for (int l = 1; l < line && pos < src.size(); ++l) {
        while (pos < src.size() && src[pos] != '\r' && src[pos] != '\n')
            ++pos;
        if (pos < src.size() && src[pos] == '\r' && pos + 1 < src.size() && src[pos + 1] == '\n')
            ++pos;
        if (pos < src.size()) ++pos;
    }
    while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t'))
        ++pos;
    std::size_t end = pos;
    while (end < src.size() && src[end] != '\r' && src[end] != '\n' && src[end] != 0)
        ++end;
    return std::string(src.substr(pos, end - pos));
}

} // namespace

Compiler::Compiler(std::string_view source, const CompileOptions& options)
    : source_(source), options_(options), lex_(source) {}

CompileResult Compiler::run() {
    scanLabels();
    if (!failed()) {
        advance();
        statementList();
        if (!failed() && !tok_.is(code(Op::End))) fail(tok_.keyword - 4);
    }
    if (!failed()) resolveLabels();
    CompileResult r;
    if (failed()) {
        r.error = error_;
        r.error.lineText = lineText(source_, error_.line);
        return r;
    }
    r.macro = output();
    return r;
}

// Labels are found before compiling so that forward jumps resolve. A label is a name
// ending in ':' that is the first token of its line; comment lines are skipped.
void Compiler::scanLabels() {
    std::size_t pos = 0;
    int line = 1;
    while (pos < source_.size() && source_[pos] != 0) {
        std::size_t start = pos;
        std::size_t p = pos;
        while (p < source_.size() && (source_[p] == ' ' || source_[p] == '\t'))
            ++p;
        char c = p < source_.size() ? source_[p] : 0;
        if (c != ';' && c != '\r' && c != '\n' && c != 0) {
            Lexer one(source_);
            one.seek(p, line, std::uint32_t(start));
            Token t = one.next();
            if (t.kind == TokenKind::Label) {
                for (const Label& l : labels_)
                    if (l.name == t.text) return fail(ErrDuplicateLabel, line);
                labelBytes_ += t.text.size() + 3;
                if (labelBytes_ > kMaxLabelBytes) return fail(ErrOutOfMemory, line);
                labels_.push_back({t.text, 0});
            }
        }
        while (p < source_.size() && source_[p] != '\r' && source_[p] != '\n' && source_[p] != 0)
            ++p;
        if (p < source_.size() && source_[p] == '\r' && p + 1 < source_.size() &&
            source_[p + 1] == '\n')
            ++p;
        if (p >= source_.size() || source_[p] == 0) break;
        pos = p + 1;
        ++line;
    }
}

// statement-list: { statement } up to END or a closer, which the caller checks.
void Compiler::statementList() {
    while (!failed()) {
        if (tok_.is(code(Op::End))) {
            debugOffset_ = tok_.lineOffset;
            emit({std::uint16_t(Op::End), 0});
            return;
        }
        if (isCloser(tok_)) return;
        statement();
        tempLive_ = {}; // a dropped expression value dies with its statement
        if (!failed() && options_.progress && !options_.progress(tok_.line)) fail(ErrCancelled);
    }
}

// statement: if | do | while | prompt | simple-statement
// With debug words, the instructions of a statement carry its own line, the line the
// debugger shows while they run; the last one carries the line the compiler has reached
// after it, the statement that runs next, which the debugger shows once it has run.
void Compiler::statement() {
    debugOffset_ = tok_.lineOffset;
    if (tok_.is(code(Op::If)))
        ifStatement();
    else if (tok_.is(code(Op::Do)))
        doStatement();
    else if (tok_.is(code(Op::While)))
        whileStatement();
    else if (tok_.is(code(Op::Prompt)))
        promptStatement();
    else
        simpleStatement();
    if (options_.debug && !failed()) patchLastDebugWord(tok_.lineOffset);
}

// simple-statement: keyword [arguments] | GOTO name | GOSUB name | label | expression
void Compiler::simpleStatement() {
    if (tok_.kind == TokenKind::Keyword) {
        int k = tok_.keyword;
        if (k >= code(Op::Activate) && k <= code(Op::Close) && k != code(Op::End)) {
            emit({std::uint16_t(k)});
            advance();
            return;
        }
        if (k >= code(Op::FClose) && k <= code(Op::Help)) {
            std::vector<std::uint16_t> args = arguments(k);
            if (failed()) return;
            args.insert(args.begin(), std::uint16_t(k));
            emitWords(args);
            return;
        }
        if (k == code(Op::Goto) || k == code(Op::Gosub)) return jumpStatement();
        if (k == code(Op::DialogBox)) return dialogStatement();
    }
    if (tok_.kind == TokenKind::Label) return labelStatement();
    relational(true);
}

// condition: "(" expression ")" after IF( WHILE( UNTIL(, which open the parenthesis
Value Compiler::condition() {
    advance();
    Value v = relational(false);
    if (failed()) return v;
    if (!tok_.is(code(Op::CloseParen))) {
        fail(ErrNoExpression);
        return v;
    }
    if (v.isString) {
        fail(ErrIntegerRequired);
        return v;
    }
    return v;
}

// The body of IF( or ELSE: a block when "{" follows on the opener's line, else one statement.
// debugWordAt: the debug word read when the body is entered (of the IF( or of the jump
// over ELSE), which shows the body's first line.
void Compiler::body(int openerLine, std::size_t debugWordAt) {
    const bool block = tok_.is(code(Op::OpenBrace)) && tok_.line == openerLine;
    if (block) advance();
    if (options_.debug && !failed() && debugWordAt < code_.size())
        code_[debugWordAt] = std::uint16_t(tok_.lineOffset);
    if (block) {
        statementList();
        if (failed()) return;
        if (!tok_.is(code(Op::CloseBrace))) return fail(ErrIfBrace);
        advance();
    } else {
        statement();
    }
    if (options_.debug) patchLastDebugWord(tok_.lineOffset);
}

// if: IF( condition ) body [ELSE body]
void Compiler::ifStatement() {
    Value c = condition();
    if (failed()) return;
    int closeLine = tok_.line;
    advance();
    release(c);
    std::size_t at = emit({std::uint16_t(Op::If), c.word, 0});
    body(closeLine, at + 3);
    if (failed()) return;
    if (tok_.is(code(Op::Else))) {
        int elseLine = tok_.line;
        std::size_t jump = emit({std::uint16_t(Op::Goto), 0});
        if (failed()) return;
        code_[at + 2] = std::uint16_t(code_.size());
        advance();
        body(elseLine, jump + 2);
        if (failed()) return;
        code_[jump + 1] = std::uint16_t(code_.size());
        // after the IF( body the statement after ELSE's body runs next
        if (options_.debug && jump > at + 4) code_[jump - 1] = std::uint16_t(tok_.lineOffset);
    } else {
        code_[at + 2] = std::uint16_t(code_.size());
    }
}

// do: DO statement-list UNTIL( condition )
void Compiler::doStatement() {
    std::uint16_t top = std::uint16_t(code_.size());
    advance();
    // the loop comes back to the word before its top: it shows the body's first line
    if (options_.debug && top > 0) code_[top - 1u] = std::uint16_t(tok_.lineOffset);
    statementList();
    if (failed()) return;
    if (!tok_.is(code(Op::Until))) return fail(ErrDoWithoutUntil);
    debugOffset_ = tok_.lineOffset; // the condition's instructions show the UNTIL( line
    Value c = condition();
    if (failed()) return;
    advance();
    release(c);
    emit({std::uint16_t(Op::If), c.word, top});
}

// while: WHILE( condition ) statement-list WEND
void Compiler::whileStatement() {
    std::uint16_t top = std::uint16_t(code_.size());
    Value c = condition();
    if (failed()) return;
    advance();
    release(c);
    std::size_t at = emit({std::uint16_t(Op::If), c.word, 0});
    statementList();
    if (failed()) return;
    if (!tok_.is(code(Op::Wend))) return fail(ErrWhileWithoutWend);
    advance();
    emit({std::uint16_t(Op::Goto), top});
    if (!failed()) code_[at + 2] = std::uint16_t(code_.size());
}

// prompt: PROMPT statement-list PEND
void Compiler::promptStatement() {
    advance();
    emit({std::uint16_t(Op::Prompt)});
    statementList();
    if (failed()) return;
    if (!tok_.is(code(Op::Pend))) return fail(ErrPromptWithoutPend);
    advance();
    emit({std::uint16_t(Op::Pend)});
}

// GOTO name | GOSUB name
void Compiler::jumpStatement() {
    int op = tok_.keyword;
    advance();
    if (failed()) return;
    std::string name = tok_.text + ":";
    std::size_t index = labels_.size();
    if (tok_.kind == TokenKind::IntName || tok_.kind == TokenKind::StrName)
        for (std::size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i].name == name) index = i;
    if (index == labels_.size()) return fail(ErrLabelNotFound);
    std::size_t at = emit({std::uint16_t(op), std::uint16_t(0xE000 + index)});
    if (failed()) return;
    fixups_.push_back({at + 1, index, tok_.line});
    advance();
}

// label: name ':' as the first token of its line
void Compiler::labelStatement() {
    if (!tok_.firstOnLine) return fail(ErrSyntax);
    for (Label& l : labels_) {
        if (l.name != tok_.text) continue;
        l.address = std::uint16_t(code_.size());
        l.reached = true;
        advance();
        // a jump here lands on the word before: show the line of the first statement
        if (options_.debug && !failed()) patchLastDebugWord(tok_.lineOffset);
        return;
    }
    fail(ErrSyntax);
}

void Compiler::patchLastDebugWord(std::uint32_t offset) {
    if (!code_.empty()) code_.back() = std::uint16_t(offset);
}

// Only the recorded operand words are patched. A label that the compiler never reached
// (it stands after END) has no code: a jump to it is reported instead of going to word 0.
void Compiler::resolveLabels() {
    for (const Fixup& f : fixups_) {
        if (!labels_[f.label].reached) return fail(ErrLabelNotFound, f.line);
        code_[f.position] = labels_[f.label].address;
    }
}

CompiledMacro Compiler::output() const {
    CompiledMacro m;
    for (std::size_t i = 0; i < m.description.size() && i < source_.size(); ++i)
        m.description[i] = std::uint8_t(source_[i]);
    m.debug = options_.debug;
    m.code = code_;
    m.constants = constants_;
    m.dialogs = dialogs_;
    for (const std::string& n : intNames_) {
        m.intNames.insert(m.intNames.end(), n.begin(), n.end());
        m.intNames.push_back(0);
    }
    for (std::size_t k = 0; k < strNames_.size(); ++k) {
        const std::string& n = strNames_[k];
        m.stringNames.insert(m.stringNames.end(), n.begin(), n.end());
        m.stringNames.push_back(0);
        std::uint16_t w = std::uint16_t(3 + 256 * k);
        m.stringNames.push_back(std::uint8_t(w & 0xFF));
        m.stringNames.push_back(std::uint8_t(w >> 8));
    }
    m.intSlotCount = std::uint16_t(m.intNames.size() + 12);
    m.stringStoreSize = std::uint16_t(256 * strNames_.size());
    return m;
}

void Compiler::advance() {
    if (failed()) return;
    tok_ = lex_.next();
    switch (tok_.kind) {
    case TokenKind::EndOfText: fail(ErrNoEnd); break;
    case TokenKind::BadLiteral: fail(ErrLiteral); break;
    case TokenKind::BadToken: fail(ErrSyntax); break;
    default: break;
    }
}

// The first error wins; the current token becomes END so that every loop unwinds.
void Compiler::fail(int code, int line) {
    if (failed()) return;
    error_.code = code;
    error_.line = line > 0 ? line : tok_.line;
    tok_.kind = TokenKind::Keyword;
    tok_.keyword = int(Op::End);
}

std::size_t Compiler::emit(std::initializer_list<std::uint16_t> words) {
    return emitWords(std::span<const std::uint16_t>(words.begin(), words.size()));
}

// One instruction: its words, then with debug on the source offset of its line.
std::size_t Compiler::emitWords(std::span<const std::uint16_t> words) {
    std::size_t at = code_.size();
    if (failed()) return at;
    std::size_t need = words.size() + (options_.debug ? 1 : 0);
    if (code_.size() + need > kMaxCodeWords) {
        fail(ErrOutOfMemory);
        return at;
    }
    code_.insert(code_.end(), words.begin(), words.end());
    if (options_.debug) code_.push_back(std::uint16_t(debugOffset_.value_or(lex_.lineOffset())));
    return at;
}

} // namespace detail

CompileResult compileMacro(std::string_view source, const CompileOptions& options) {
    return detail::Compiler(source, options).run();
}

std::string compileErrorText(int code) {
    return base::str(kCompileErrorBase + code);
}

// "name.tms" becomes "name.tmc"; a name without an extension gets one.
std::string compiledFileName(const std::string& sourcePath) {
    const std::size_t slash = sourcePath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = sourcePath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return sourcePath + ".tmc";
    return sourcePath.substr(0, dot + 1) + "tmc";
}

CompileFileResult compileFile(const std::string& sourcePath, const CompileOptions& options) {
    CompileFileResult r;
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(sourcePath, bytes)) {
        r.message = base::msg::CannotOpenFile;
        r.extra = sourcePath;
        return r;
    }
    std::string text(bytes.begin(), bytes.end());
    CompileResult c = compileMacro(text, options);
    if (!c.ok()) {
        r.error = c.error;
        return r;
    }
    r.outputPath = compiledFileName(sourcePath);
    if (r.outputPath == sourcePath) { // never write over the source
        r.message = base::msg::CannotCreateFile;
        r.extra = r.outputPath;
        return r;
    }
    switch (writeTmcFile(r.outputPath, c.macro)) {
    case WriteError::None: break;
    case WriteError::CannotCreate: r.message = base::msg::CannotCreateFile; break;
    case WriteError::ShortWrite: r.message = base::msg::DiskFull; break;
    }
    if (r.message) r.extra = r.outputPath;
    return r;
}

} // namespace telvora::macro
