// Load-time check of compiled code: every opcode is an instruction, every instruction and
// its debug word lie inside the code, every operand word names a real slot, a whole
// 256-byte string cell or a constant (constants never written), and every jump lands on
// an instruction.
#pragma once
#include "macro/tmc_format.h"

#include <cstdint>
#include <vector>

namespace telvora::macro {

struct CodeMap {
    std::vector<bool> instructionStart;         // per code word
    std::vector<std::uint16_t> intConstants;    // constant-pool offsets read as integers
    std::vector<std::uint16_t> stringConstants; // constant-pool offsets read as strings
};

// Slot count as the interpreter allocates it: never fewer than the three temporaries.
inline std::size_t intSlotsOf(const CompiledMacro& m) {
    return m.intSlotCount < 3 ? 3 : m.intSlotCount;
}

bool checkCode(const CompiledMacro& m, CodeMap& map);

} // namespace telvora::macro
