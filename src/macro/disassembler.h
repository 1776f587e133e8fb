// A readable listing of a compiled macro: the header, the name tables and every
// instruction with its name and operands.
#pragma once
#include "macro/tmc_format.h"

#include <string>

namespace telvora::macro {

std::string disassemble(const CompiledMacro& m);

} // namespace telvora::macro
