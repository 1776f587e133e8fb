// libFuzzer target: any text as a settings file's [Phone Book] and as "modem:" options;
// every entry read must keep its answer words in range and its target an exec: command,
// a host:port, or nothing.
#include "comm/modem_sim/phone_book.h"

#include <cstdlib>
#include <string_view>

using namespace telvora::comm::modem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    PhoneBook book = ReadPhoneBook(telvora::platform::IniFile::parse(text));
    for (const auto& [number, e] : book) {
        if (number.empty() || e.scenario.busyTimes < 0 || e.scenario.busyTimes > 99 ||
            e.scenario.delayMs < 0 || e.scenario.delayMs > 60000)
            std::abort();
        if (!e.target.empty() && e.target.rfind("exec:", 0) != 0 &&
            e.target.find(':') == std::string::npos)
            std::abort();
    }
    (void)ParseModemPortOptions(text);
    return 0;
}
