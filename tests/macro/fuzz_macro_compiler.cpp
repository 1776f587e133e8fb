// libFuzzer target: any source text through the compiler, with and without debug words.
// Whatever compiles must pass the loader's code check and disassemble.
#include "macro/code_check.h"
#include "macro/compiler.h"
#include "macro/disassembler.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::macro;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    for (bool debug : {false, true}) {
        CompileOptions options;
        options.debug = debug;
        CompileResult r = compileMacro(source, options);
        if (!r.ok()) continue;
        CodeMap map;
        if (!checkCode(r.macro, map)) std::abort(); // the compiler wrote code the loader refuses
        (void)disassemble(r.macro);
    }
    return 0;
}
