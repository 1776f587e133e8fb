// String built-ins: positions count from 1, counts below 0 count as 0, and a position or
// count outside the text takes only the part inside it, so nothing reads outside a string.
#include "macro/core_builtins.h"
#include "macro/text_buffer.h"

#include <array>
#include <cstdint>

namespace telvora::macro {

namespace {

using R = StepResult;

// [first, last) of the characters at positions start .. start + n - 1 (from 1), clipped to
// the text; 64-bit so that no sum of two macro integers overflows.
struct Range {
    std::size_t first, last;
};
Range positions(std::int64_t start, std::int64_t n, std::size_t length) {
    const std::int64_t len = std::int64_t(length);
    const std::int64_t a = std::clamp<std::int64_t>(start - 1, 0, len);
    const std::int64_t b =
        std::clamp<std::int64_t>(start - 1 + std::max<std::int64_t>(n, 0), a, len);
    return {std::size_t(a), std::size_t(b)};
}

std::size_t count(std::int32_t n, std::size_t length) {
    return n <= 0 ? 0 : std::min(std::size_t(n), length);
}

// Windows-1252 case pairs, as the ANSI character set functions convert them.
struct CaseTables {
    std::array<char, 256> upper, lower;
    CaseTables() {
        for (int c = 0; c < 256; ++c)
            upper[std::size_t(c)] = lower[std::size_t(c)] = char(c);
        auto pair = [this](int u, int l) {
            upper[std::size_t(l)] = char(u);
            lower[std::size_t(u)] = char(l);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32); // not the multiplication and division signs
        pair(0x8A, 0x9A);                   // S and s with caron
        pair(0x8C, 0x9C);                   // OE ligature
        pair(0x8E, 0x9E);                   // Z and z with caron
        pair(0x9F, 0xFF);                   // Y and y with diaeresis
    }
};
const CaseTables& cases() {
    static const CaseTables t;
    return t;
}

R mapped(BuiltinCall& c, const std::array<char, 256>& table) {
    const std::string_view s = c.stringArg(0);
    TextBuffer out;
    out.resize(s.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out.data()[i] = table[std::uint8_t(s[i])];
    c.setResult(out.view());
    return R::Next;
}

// The text before the n-th separator, after the one before it; the whole text when there
// are fewer separators, n < 1 or no separator at all.
std::string_view extract(std::string_view sep, std::string_view s, std::int32_t n) {
    if (n < 1 || sep.empty()) return s;
    std::size_t from = 0;
    for (std::int32_t k = 1;; ++k) {
        const std::size_t at = s.find(sep, from);
        if (at == std::string_view::npos) return s;
        if (k == n) return s.substr(from, at - from);
        from = at + sep.size();
    }
}

std::int32_t occurrences(std::string_view find, std::string_view s) {
    if (find.empty()) return 0; // an empty text occurs everywhere: no count ends
    std::int32_t n = 0;
    for (std::size_t at = s.find(find); at != std::string_view::npos;
         at = s.find(find, at + find.size()))
        ++n;
    return n;
}

// SUBST(find$, s$, replacement$, n): the first n occurrences replaced in s$ (written
// back, cut at 255 characters); the number replaced.
R subst(BuiltinCall& c) {
    const std::string_view find = c.stringArg(0), s = c.stringArg(1), by = c.stringArg(2);
    const std::int32_t n = c.intArg(3);
    if (n < 1 || find.empty()) {
        c.setResult(0);
        return R::Next;
    }
    TextBuffer out;
    std::int32_t done = 0;
    std::size_t from = 0;
    for (std::size_t at; done < n && (at = s.find(find, from)) != std::string_view::npos;
         from = at + find.size()) {
        out.add(s.substr(from, at - from));
        out.add(by);
        ++done;
    }
    if (done > 0) {
        out.add(s.substr(from));
        c.setStringArg(1, out.view());
    }
    c.setResult(done);
    return R::Next;
}

R deleteRange(BuiltinCall& c) {
    const std::string_view s = c.stringArg(0);
    const Range r = positions(c.intArg(1), c.intArg(2), s.size());
    TextBuffer out;
    out.add(s.substr(0, r.first));
    out.add(s.substr(r.last));
    c.setResult(out.view());
    return R::Next;
}

R quote(BuiltinCall& c) {
    TextBuffer out;
    out.add('"');
    out.add(c.stringArg(0));
    out.add('"');
    c.setResult(out.view());
    return R::Next;
}

template <class Keep> R filtered(BuiltinCall& c, Keep keep) {
    TextBuffer out;
    for (char ch : c.stringArg(0))
        if (auto k = keep(std::uint8_t(ch)); k >= 0) out.add(char(k));
    c.setResult(out.view());
    return R::Next;
}

} // namespace

void registerStringBuiltins(Builtins& b) {
    b.set(Op::Len, [](BuiltinCall& c) {
        c.setResult(std::int32_t(c.stringArg(0).size()));
        return R::Next;
    });
    b.set(Op::Left, [](BuiltinCall& c) {
        const std::string_view s = c.stringArg(0);
        c.setResult(s.substr(0, count(c.intArg(1), s.size())));
        return R::Next;
    });
    b.set(Op::Right, [](BuiltinCall& c) {
        const std::string_view s = c.stringArg(0);
        c.setResult(s.substr(s.size() - count(c.intArg(1), s.size())));
        return R::Next;
    });
    b.set(Op::Mid, [](BuiltinCall& c) {
        const std::string_view s = c.stringArg(0);
        const Range r = positions(c.intArg(1), c.intArg(2), s.size());
        c.setResult(s.substr(r.first, r.last - r.first));
        return R::Next;
    });
    b.set(Op::Delete, deleteRange);
    b.set(Op::Extract, [](BuiltinCall& c) {
        c.setResult(extract(c.stringArg(0), c.stringArg(1), c.intArg(2)));
        return R::Next;
    });
    b.set(Op::Search, [](BuiltinCall& c) {
        c.setResult(occurrences(c.stringArg(0), c.stringArg(1)));
        return R::Next;
    });
    b.set(Op::Subst, subst);
    b.set(Op::Cmp, [](BuiltinCall& c) {
        c.setResult(std::int32_t(c.stringArg(0) == c.stringArg(1)));
        return R::Next;
    });
    b.set(Op::Null, [](BuiltinCall& c) {
        c.setResult(std::int32_t(c.stringArg(0).empty()));
        return R::Next;
    });
    b.set(Op::Asc, [](BuiltinCall& c) {
        const std::string_view s = c.stringArg(0);
        c.setResult(s.empty() ? 0 : std::int32_t(std::uint8_t(s[0])));
        return R::Next;
    });
    b.set(Op::Char, [](BuiltinCall& c) {
        const char ch = char(c.intArg(0) & 0xFF);
        c.setResult(std::string_view(&ch, 1));
        return R::Next;
    });
    b.set(Op::UpperCase, [](BuiltinCall& c) { return mapped(c, cases().upper); });
    b.set(Op::LowerCase, [](BuiltinCall& c) { return mapped(c, cases().lower); });
    b.set(Op::Quote, quote);
    b.set(Op::Clean, [](BuiltinCall& c) {
        return filtered(c, [](std::uint8_t ch) { return ch >= 32 && ch <= 126 ? int(ch) : -1; });
    });
    b.set(Op::BitStrip, [](BuiltinCall& c) {
        return filtered(c, [](std::uint8_t ch) { return int(ch & 0x7F); });
    });
}

} // namespace telvora::macro
