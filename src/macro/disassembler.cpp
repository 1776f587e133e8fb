#include "macro/disassembler.h"

#include "macro/opcodes.h"

#include <sstream>

namespace telvora::macro {

namespace {

struct Names {
    std::vector<std::string> ints;
    std::vector<StringName> strings;
};

// A constant integer is four little-endian bytes in the pool: 01 00 00 00 gives #1 and FF FF FF FF
// gives #-1. An offset too close to the end of the pool prints "#?".
std::string constantInt(const CompiledMacro& m, std::size_t off) {
    if (off + 4 > m.constants.size()) return "#?";
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = (v << 8) | m.constants[off + std::size_t(b)];
    return "#" + std::to_string(std::int32_t(v));
}

// A constant string ends at a zero byte or at the end of the pool. Quotes are doubled and bytes
// outside 32 to 126 are shown as two hex digits, so a tab prints as \x09.
std::string constantString(const CompiledMacro& m, std::size_t off) {
    std::string s = "\"";
    for (std::size_t i = off; i < m.constants.size() && m.constants[i]; ++i) {
        unsigned char c = m.constants[i];
        if (c == '"')
            s += "\"\"";
        else if (c < 32 || c > 126)
            s += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            s.push_back(char(c));
    }
    return s + "\"";
}

std::string operand(const CompiledMacro& m, const Names& names, char kind, std::uint16_t w) {
    // A word with the high bit set is an offset into the constant pool, held in its low 15 bits.
    // Words 0 to 2 print as t0 to t2 or s0 to s2. Integer names are indexed from word 3, so word 5
    // is names.ints[2].
    const bool constant = (w & 0x8000) != 0;
    switch (kind) {
    case 'i':
    case 'I':
        if (constant) return constantInt(m, w & 0x7FFF);
        if (w < 3) return "t" + std::to_string(w);
        if (std::size_t(w - 3) < names.ints.size()) return names.ints[w - 3];
        return "int" + std::to_string(w);
    case 's':
    case 'S':
        if (constant) return constantString(m, w & 0x7FFF);
        if (w < 3) return "s" + std::to_string(w);
        for (const StringName& n : names.strings)
            if (n.word == w) return n.name;
        return "str" + std::to_string(w);
    case 'J': return "@" + std::to_string(w);
    default: return std::to_string(w);
    }
}

void header(std::ostringstream& out, const CompiledMacro& m) {
    std::string desc;
    for (std::uint8_t b : m.description) {
        if (b == 0 || b == '\r' || b == '\n') break;
        desc.push_back(b >= 32 && b < 127 ? char(b) : '.');
    }
    out << "description: " << desc << "\n"
        << "integer slots: " << m.intSlotCount << "\n"
        << "string store: " << m.stringStoreSize << " bytes\n"
        << "constant pool: " << m.constants.size() << " bytes\n"
        << "code: " << m.code.size() << " words\n"
        << "dialog templates: " << m.dialogs.size() << " bytes\n"
        << "debug words: " << (m.debug ? "yes" : "no") << "\n"
        << "string name table: " << m.stringNames.size() << " bytes\n"
        << "integer name table: " << m.intNames.size() << " bytes\n";
}

} // namespace

std::string disassemble(const CompiledMacro& m) {
    std::ostringstream out;
    header(out, m);
    Names names{intNameList(m), stringNameList(m)};
    out << "integer variables:";
    for (std::size_t i = 0; i < names.ints.size(); ++i)
        out << " " << names.ints[i] << "=" << 3 + i;
    out << "\nstring variables:";
    for (const StringName& s : names.strings)
        out << " " << s.name << "=" << s.word;
    out << "\n\n";
    std::size_t ip = 0;
    while (ip < m.code.size()) {
        const std::uint16_t op = m.code[ip];
        const OpInfo* info = opInfo(op);
        out << ip << "\t";
        if (!info || !info->isInstruction()) {
            out << "?? " << op << "\n";
            ++ip;
            continue;
        }
        out << opName(op);
        const std::size_t words = info->signature.size();
        // The signature gives the operand count. Printing stops at the end of the code if the last
        // instruction is cut short.
        for (std::size_t i = 0; i < words && ip + 1 + i < m.code.size(); ++i)
            out << (i ? ", " : " ") << operand(m, names, info->signature[i], m.code[ip + 1 + i]);
        ip += 1 + words;
        // With debug words, each instruction is followed by one extra word, its source byte
        // offset, which is consumed here so it is not read as an opcode.
        if (m.debug && ip < m.code.size()) out << "\t; line at byte " << m.code[ip++];
        out << "\n";
    }
    return out.str();
}

} // namespace telvora::macro
