// Makes and starts the engine of a protocol. Each protocol family adds its case here.
#pragma once
#include "transfer/ascii_receiver.h"
#include "transfer/ascii_sender.h"
#include "transfer/engine_io.h"
#include "transfer/protocol.h"

#include <functional>
#include <memory>
#include <string_view>

namespace telvora::transfer {

namespace bplus {
struct Context;
}

// Plain text without a protocol: the session's send pacing, the program-wide receive
// options, and where echoed or unmatched received bytes are shown while sending.
struct AsciiParts {
    AsciiSendOptions send;
    AsciiReceiveOptions receive;
    AsciiSender::Shown shown;
};

struct EngineParts {
    base::Link& link;
    Reporter& reporter;
    FileSource* source = nullptr; // sending
    FileSink* sink = nullptr;     // receiving
    std::string_view fileName;    // the XModem family's receive file, as the user named it
    // B+ (started by the host; either direction): the link's state and the files the
    // host may name. The download still goes to sink.
    const bplus::Context* bplus = nullptr;
    bool sevenBitLine = false;         // the line keeps 7 data bits (Kermit prefixes bit 7)
    const AsciiParts* ascii = nullptr; // set: an ASCII transfer (the protocol is not used)
};

struct StartedEngine {
    std::unique_ptr<Engine> engine; // empty: no engine for this protocol
    bool started = false;           // false: it ended at once (its result says why)
};

StartedEngine startEngine(Protocol protocol, Direction direction, const EngineParts& parts);

} // namespace telvora::transfer
