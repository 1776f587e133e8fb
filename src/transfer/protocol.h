// The protocol setting (the session field `protocol`) and what each value means: its
// name, its engine family, and the numbers of its menu texts and window titles.
#pragma once
#include "session/session_limits.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace telvora::transfer {

// The session field's values, named where the session record is.
using Protocol = session::TransferProtocol;
using session::kProtocolCount;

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
