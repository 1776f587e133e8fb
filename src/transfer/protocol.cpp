// Protocol names, in the order of the session field's values.
#include "transfer/protocol.h"

#include <array>

namespace telvora::transfer {

namespace {
constexpr std::array<std::string_view, kProtocolCount> kNames = {
    "CIS-B+", "Kermit", "XModem", "XModem-1k", "XModem-crc", "YModem", "YModem-g", "ZModem"};
}

std::optional<Protocol> protocolFromIndex(int index) {
    if (index < 0 || index >= kProtocolCount) return std::nullopt;
    return static_cast<Protocol>(index);
}

std::string_view protocolName(Protocol p) {
    return kNames[static_cast<std::size_t>(p)];
}

} // namespace telvora::transfer
