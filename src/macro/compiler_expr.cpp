// The compiler's expressions: one routine per precedence level, names and constants,
// and the three cycling temporaries of each type.
#include "macro/compiler_impl.h"

namespace telvora::macro::detail {

namespace {

bool between(const Token& t, Op first, Op last) {
    return t.kind == TokenKind::Keyword && t.keyword >= code(first) && t.keyword <= code(last);
}

bool isVariable(const Value& v) {
    return v.word >= 3 && v.word < 0x8000;
}

} // namespace

// Temporaries cycle 0, 1, 2 per type over the whole compilation, so a correct macro always
// compiles to the same words; reusing one that still holds a pending value is refused.
std::uint16_t Compiler::newTemp(bool isString) {
    int& counter = tempCounter_[isString];
    int t = counter;
    counter = (counter + 1) % 3;
    if (tempLive_[isString][t]) fail(ErrOutOfMemory);
    tempLive_[isString][t] = true;
    return std::uint16_t(t);
}

// The value has been handed to an instruction: its temporary is free again.
void Compiler::release(const Value& v) {
    if (v.word < 3 && !v.assignment) tempLive_[v.isString][v.word] = false;
}

// relational: sum [relop sum]; "=" assigns and is allowed only as a statement.
Value Compiler::relational(bool allowAssign) {
    Value left = sum();
    if (failed() || !between(tok_, Op::Eq, Op::Gt)) return left;
    const int op = tok_.keyword;
    const int notedLine = tok_.line;
    const auto savedOffset = debugOffset_;
    debugOffset_ = tok_.lineOffset; // the instruction shows the operator's line
    advance();
    Value right = sum();
    Value result;
    if (failed()) {
    } else if (left.isString != right.isString) {
        fail(ErrMixedTypes, notedLine);
    } else if (op == code(Op::Assign)) {
        if (!allowAssign)
            fail(ErrAssignInCondition);
        else if (!isVariable(left))
            fail(ErrSyntax, notedLine);
        release(right);
        emit({std::uint16_t(left.isString ? Op::StrAssign : Op::Assign), left.word, right.word});
        result.assignment = true;
    } else if (left.isString) {
        fail(ErrUnbalanced, notedLine);
    } else {
        release(left);
        release(right);
        std::uint16_t t = newTemp(false);
        emit({std::uint16_t(op), left.word, right.word, t});
        result.word = t;
    }
    debugOffset_ = savedOffset;
    return result;
}

// sum: term {("+" | "-" | "|") term}, computed in an accumulator
Value Compiler::sum() {
    Value first = term();
    if (failed() || !between(tok_, Op::Plus, Op::BitOr)) return first;
    const bool str = first.isString && tok_.is(code(Op::Plus));
    if (first.isString != str) {
        fail(ErrMixedTypes);
        return first;
    }
    if (++accumulatorDepth_[str] > kMaxAccumulatorDepth) {
        fail(ErrOutOfMemory);
        return first;
    }
    release(first);
    emit({std::uint16_t(str ? Op::StrAccOpen : Op::IntAccOpen), first.word});
    while (!failed() && between(tok_, Op::Plus, Op::BitOr)) {
        const int op = tok_.keyword;
        if (str && op != code(Op::Plus)) return fail(ErrMixedTypes), first;
        advance();
        Value next = term();
        if (failed()) break;
        if (next.isString != str) return fail(ErrMixedTypes), first;
        release(next);
        emit({std::uint16_t(str ? code(Op::StrAppend) : op), next.word});
    }
    --accumulatorDepth_[str];
    Value result{0, str, false};
    result.word = newTemp(str);
    emit({std::uint16_t(str ? Op::StrAccClose : Op::IntAccClose), result.word});
    return result;
}

// term: factor {("*" | "/" | "^" | "%" | "&") factor}
Value Compiler::term() {
    Value a = factor();
    while (!failed() && between(tok_, Op::Mul, Op::BitAnd)) {
        const int op = tok_.keyword;
        advance();
        Value b = factor();
        if (failed()) break;
        if (a.isString || b.isString) return fail(ErrMixedTypes), a;
        release(a);
        release(b);
        std::uint16_t t = newTemp(false);
        emit({std::uint16_t(op), a.word, b.word, t});
        a = Value{t, false, false};
    }
    return a;
}

// factor: ["+" | "-"] operand
Value Compiler::factor() {
    if (!tok_.is(code(Op::Plus)) && !tok_.is(code(Op::Minus))) return operand();
    const bool negate = tok_.is(code(Op::Minus));
    advance();
    Value v = operand();
    if (failed() || !negate) return v;
    if (v.isString) return fail(ErrMixedTypes), v;
    release(v);
    std::uint16_t t = newTemp(false);
    emit({std::uint16_t(Op::Negate), v.word, t});
    return Value{t, false, false};
}

// operand: number | literal | variable | system-value | function | "(" relational ")"
Value Compiler::operand() {
    switch (tok_.kind) {
    case TokenKind::IntName: return intName();
    case TokenKind::StrName: return stringName();
    case TokenKind::Number: {
        Value v = intConstant(tok_.number);
        advance();
        return v;
    }
    case TokenKind::String: {
        Value v = stringConstant(tok_.text);
        advance();
        return v;
    }
    case TokenKind::Keyword: break;
    default: fail(ErrSyntax); return {};
    }
    const int k = tok_.keyword;
    const Form form = kOpTable[k].form;
    if (form == Form::IntValue || form == Form::StrValue) return call(k);
    // "(" and the structure keywords IF( DO WHILE( PROMPT ELSE UNTIL( open a parenthesis
    if (k == code(Op::OpenParen) || (k >= code(Op::If) && k <= code(Op::Until))) {
        advance();
        Value v = relational(false);
        if (failed()) return v;
        if (!tok_.is(code(Op::CloseParen))) return fail(ErrNoExpression), v;
        advance();
        return v;
    }
    fail(ErrSyntax);
    return {};
}

// A function or system value: its arguments, then the instruction with a new temporary.
Value Compiler::call(int k) {
    const bool str = kOpTable[k].form == Form::StrValue;
    std::vector<std::uint16_t> words;
    if (!kOpTable[k].arguments().empty()) {
        words = arguments(k);
    } else {
        advance();
        if (kOpTable[k].keyword.back() == '(') { // INPUT( takes no arguments but its ")"
            if (!failed() && !tok_.is(code(Op::CloseParen))) fail(ErrUnbalanced);
            advance();
        }
    }
    if (failed()) return {};
    Value result{newTemp(str), str, false};
    words.insert(words.begin(), std::uint16_t(k));
    words.push_back(result.word);
    emitWords(words);
    return result;
}

// arguments: expression {"," expression} ")"; the current token is the keyword, whose
// text holds the opening parenthesis. Reads past the ")".
std::vector<std::uint16_t> Compiler::arguments(int k) {
    const std::string_view types = kOpTable[k].arguments();
    const int notedLine = tok_.line;
    std::vector<Value> values;
    for (std::size_t i = 0; i < types.size() && !failed(); ++i) {
        advance();
        Value v = relational(false);
        if (failed()) break;
        const bool last = i + 1 == types.size();
        if (last && !tok_.is(code(Op::CloseParen)))
            fail(ErrUnbalanced, notedLine);
        else if (!last && !tok_.is(code(Op::Comma)))
            fail(ErrParameterCount);
        else if (types[i] == 'i' && v.isString)
            fail(ErrIntegerRequired);
        else if (types[i] == 's' && !v.isString)
            fail(ErrStringRequired);
        values.push_back(v);
    }
    advance();
    std::vector<std::uint16_t> words;
    for (const Value& v : values) {
        release(v);
        words.push_back(v.word);
    }
    return words;
}

// An integer variable: 3 + its place in the name table; created when it is being assigned.
Value Compiler::intName() {
    Value v;
    std::size_t i = 0;
    while (i < intNames_.size() && intNames_[i] != tok_.text)
        ++i;
    if (i == intNames_.size()) {
        if (!tok_.followedByEquals) return fail(ErrIntNotAssigned), v;
        intNameBytes_ += tok_.text.size() + 1;
        if (intNameBytes_ > kMaxIntNameBytes) return fail(ErrOutOfMemory), v;
        intNames_.push_back(tok_.text);
    }
    v.word = std::uint16_t(3 + i);
    advance();
    return v;
}

// A string variable: 3 + 256 x its place; at most 78 of them.
Value Compiler::stringName() {
    Value v;
    v.isString = true;
    std::size_t i = 0;
    while (i < strNames_.size() && strNames_[i] != tok_.text)
        ++i;
    if (i == strNames_.size()) {
        if (!tok_.followedByEquals) return fail(ErrStrNotAssigned), v;
        strNameBytes_ += tok_.text.size() + 3;
        if (strNameBytes_ > kMaxStringNameBytes || int(i) >= kMaxStringVariables)
            return fail(ErrOutOfMemory), v;
        strNames_.push_back(tok_.text);
    }
    v.word = std::uint16_t(3 + 256 * i);
    advance();
    return v;
}

// Every literal is stored again, 4 bytes little-endian for a number.
Value Compiler::intConstant(std::int32_t n) {
    Value v;
    if (constants_.size() + 4 > kMaxConstantBytes) return fail(ErrOutOfMemory), v;
    v.word = std::uint16_t(0x8000 + constants_.size());
    const auto u = std::uint32_t(n);
    for (int s = 0; s < 32; s += 8)
        constants_.push_back(std::uint8_t(u >> s));
    return v;
}

Value Compiler::stringConstant(const std::string& s) {
    Value v;
    v.isString = true;
    if (constants_.size() + s.size() + 1 > kMaxConstantBytes) return fail(ErrOutOfMemory), v;
    v.word = std::uint16_t(0x8000 + constants_.size());
    constants_.insert(constants_.end(), s.begin(), s.end());
    constants_.push_back(0);
    return v;
}

} // namespace telvora::macro::detail
