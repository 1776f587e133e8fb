// The protocol setting (the session field `protocol`) and what each value means: its
// name, its engine family, and the numbers of its menu texts and window titles.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace telvora::transfer {

// Values are the session field's; also the order of the list string 1092.
enum class Protocol : std::uint8_t {
    CisBPlus = 0,  // started only by the host
    Kermit = 1,    // batch
    XModem = 2,    // single file; 128-byte blocks when sending, checksum when receiving
    XModem1k = 3,  // single file; 1024-byte blocks, CRC
    XModemCrc = 4, // the same as XModem-1k in both directions
    YModem = 5,    // batch
    YModemG = 6,   // batch, streaming
    ZModem = 7,    // batch
};
inline constexpr int kProtocolCount = 8;

enum class Direction : std::uint8_t { Send, Receive };

// The protocol of a stored value, or nothing when out of range.
std::optional<Protocol> protocolFromIndex(int index);
constexpr int indexOf(Protocol p) {
    return static_cast<int>(p);
}

// "CIS-B+", "Kermit", "XModem", ... as in list string 1092.
std::string_view protocolName(Protocol p);

constexpr bool isXModemFamily(Protocol p) {
    return p == Protocol::XModem || p == Protocol::XModem1k || p == Protocol::XModemCrc;
}
constexpr bool isYModemFamily(Protocol p) {
    return p == Protocol::YModem || p == Protocol::YModemG;
}
// The sender names the files (no Receive dialog): Kermit, YModem, YModem-g, ZModem.
constexpr bool receiverGetsNames(Protocol p) {
    return p == Protocol::Kermit || isYModemFamily(p) || p == Protocol::ZModem;
}
// Several files per Send (the Send dialog's list allows a multiple selection).
constexpr bool isBatch(Protocol p) {
    return receiverGetsNames(p);
}

// File menu texts: "Send &File [ XModem ]..." (4100 + index), "&Receive File [ ... ]"
// (4200 + index); without a session: 4018 "Send &File..." and 4019 "&Receive File...".
constexpr int sendMenuTextId(Protocol p) {
    return 4100 + indexOf(p);
}
constexpr int receiveMenuTextId(Protocol p) {
    return 4200 + indexOf(p);
}
inline constexpr int kSendMenuIdleTextId = 4018;
inline constexpr int kReceiveMenuIdleTextId = 4019;
// File menu command ids.
inline constexpr int kSendFileCommand = 204;
inline constexpr int kReceiveFileCommand = 205;
inline constexpr int kChangeProtocolCommand = 206;

// Progress window titles: "Sending File Using [XModem]" (1350 + index) and
// "Receiving File Using [XModem]" (1360 + index).
constexpr int progressTitleId(Protocol p, Direction d) {
    return (d == Direction::Send ? 1350 : 1360) + indexOf(p);
}

} // namespace telvora::transfer
