// libFuzzer target: any bytes as the text of an execute command.
#include "automation/execute_command.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto c = telvora::automation::parseExecuteCommand(text);
    // Every argument is a part of the text.
    if (c.name.size() > size || c.password.size() > size || c.text.size() > size) __builtin_trap();
    return 0;
}
