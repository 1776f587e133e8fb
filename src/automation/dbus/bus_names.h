// Where the automation server lives on the session bus. The well-known name goes to the
// first running instance; every instance also holds a name of its own, so several can be
// told apart and a client reaches each one.
#pragma once

namespace telvora::automation::bus {

inline constexpr const char* kService = "org.telvora.Telvora";
inline constexpr const char* kInstancePrefix = "org.telvora.Telvora.p"; // + process id
inline constexpr const char* kPath = "/org/telvora/Automation";
inline constexpr const char* kInterface = "org.telvora.Automation";
// A call about a conversation that is not the caller's, or that does not exist.
inline constexpr const char* kNotYours = "org.telvora.Automation.Error.NotYourConversation";
inline constexpr const char* kRefused = "org.telvora.Automation.Error.Refused";
// Client calls carry their own deadline on the tick; this only keeps the bus's own
// bookkeeping of unanswered calls from growing without end.
inline constexpr int kCallTimeoutMs = 10000;

} // namespace telvora::automation::bus
