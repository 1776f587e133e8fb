/*
 * Checks compiled code before it runs. checkCode walks the words instruction by instruction and
 * hands each operand, with its signature letter, to operandOk. It fills the CodeMap with where
 * each instruction starts and which constant-pool offsets are read as integers or strings.
 */
#include "macro/code_check.h"

#include "macro/opcodes.h"

#include <cstring>

namespace telvora::macro {

namespace {

bool operandOk(const CompiledMacro& m, char kind, std::uint16_t w, CodeMap& map) {
    // The top bit marks a constant-pool offset held in the low 15 bits; otherwise the word is a
    // slot. An integer constant needs four bytes inside the pool, and a string constant needs a
    // zero byte before the pool ends.
    const bool constant = (w & 0x8000) != 0;
    const std::size_t off = w & 0x7FFF;
    switch (kind) {
    case 'i':
        if (!constant) return w < intSlotsOf(m);
        if (off + 4 > m.constants.size()) return false;
        map.intConstants.push_back(std::uint16_t(off));
        return true;
    case 'I': return !constant && w < intSlotsOf(m);
    case 's':
        if (constant) {
            if (off >= m.constants.size() ||
                !std::memchr(m.constants.data() + off, 0, m.constants.size() - off))
                return false;
            map.stringConstants.push_back(std::uint16_t(off));
            return true;
        }
        [[fallthrough]];
    case 'S':
        if (constant) return false;
        // String slots are the temporaries 0 to 2, then 256-byte cells from 3. For example, 259
        // passes only if 512 <= stringStoreSize.
        return w < 3 || ((w - 3) % 256 == 0 && std::size_t(w - 3) + 256 <= m.stringStoreSize);
    default: return true; // jump targets are checked once all instructions are known
    }
}

} // namespace

bool checkCode(const CompiledMacro& m, CodeMap& map) {
    const std::size_t n = m.code.size();
    map.instructionStart.assign(n, false);
    map.intConstants.clear();
    map.stringConstants.clear();
    std::vector<std::size_t> targets;
    std::size_t ip = 0;
    while (ip < n) {
        const OpInfo* info = opInfo(m.code[ip]);
        if (!info || !info->isInstruction()) return false;
        const std::size_t words = 1 + info->signature.size() + (m.debug ? 1 : 0);
        if (ip + words > n) return false;
        map.instructionStart[ip] = true;
        for (std::size_t i = 0; i < info->signature.size(); ++i) {
            const std::uint16_t w = m.code[ip + 1 + i];
            // Targets are checked after the walk, since a forward jump names an instruction not
            // yet marked.
            if (info->signature[i] == 'J') targets.push_back(w);
            if (!operandOk(m, info->signature[i], w, map)) return false;
        }
        ip += words;
    }
    for (std::size_t t : targets)
        if (t >= n || !map.instructionStart[t]) return false;
    return true;
}

} // namespace telvora::macro
