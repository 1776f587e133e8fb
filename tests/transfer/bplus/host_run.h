// Runs the B+ side of the program against our host peer (tests/peers/bplus_host) on a pty
// pair, the way the terminal does: received bytes pass the ENQ detector, DLE 'B' hands
// the stream to a new engine on the same LinkState, and what the engine leaves at its end
// goes back to the terminal. Optionally through a relay that paces the line or changes
// and drops bytes.
#pragma once
#include "platform/serial_port.h"
#include "transfer/bplus/bplus_engine.h"

#include "line_relay.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telvora::test {

struct HostRun {
    std::vector<std::string> args; // bplus_host's arguments
    std::string dir;               // its working directory
    int baudIndex = 9;
    std::chrono::seconds limit{120};
    std::uint32_t bytesPerSecond = 0; // pace the line (through a relay)
    LineRelay::Filter filter;         // direction 0: host to us (through a relay)
    platform::LineSettings start;     // the line's settings before the host's ENQ
};

struct EngineEnd {
    transfer::Result result = transfer::Result::None;
    bool quiet = false;
    transfer::Progress progress;
    double seconds = 0; // from the engine's start to its end
};

struct HostOutcome {
    bool started = false;
    int hostExit = -1;
    std::vector<EngineEnd> engines;
    std::vector<int> messages;          // status-line message ids, in order
    std::vector<std::uint8_t> terminal; // bytes the terminal got
    platform::LineSettings end;         // the line's settings at the end
    int enqs = 0;                       // ENQs answered
    std::string log;                    // the host's log
    const EngineEnd* last() const { return engines.empty() ? nullptr : &engines.back(); }
    bool saw(int message) const;
};

HostOutcome runWithHost(const HostRun& run, transfer::FileSink& sink,
                        transfer::bplus::HostFiles& files);

// The path of the built host peer.
std::string hostProgram();

} // namespace telvora::test
