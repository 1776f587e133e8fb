// The built-ins that drive the communications program: session and program settings by
// index, the global integers and strings, SAVEVARS and RESTOREVARS, SEND(, the connection
// and transfer states, the status line, the version texts and the reserved no-ops; the
// sessions, windows, terminal, transfers, packets and dialogs (builtins_*.cpp). The
// interpreter makes one when it is made; the main window gives it the program it acts on
// (setProgram); without one, settings read 0 or "" and sends do nothing.
#pragma once
#include "macro/builtins.h"
#include "macro/program_access.h"

#include "pctopc/packet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace telvora::macro {

inline constexpr int kGlobalInts = 8;
inline constexpr int kGlobalStrings = 2;
inline constexpr const char* kProgramVersion = "Beta1.9";
// The system versions a macro is told: the last of the desktop these macros were written for.
inline constexpr const char* kWindowsVersion = "3.00,E";
inline constexpr const char* kDosVersion = "5.0";

// FREEMEM?: the memory available to programs (bytes, at most INT32_MAX).
std::int32_t FreeMemoryBytes();
// GETSCRCAP(: the display capability of that index, from the facts of our screen.
std::int32_t ScreenCapability(const ScreenFacts& s, int index);
// RUN(: program with the words of arguments (split as a POSIX shell would, never run by
// one), detached. 33 when it started, 2 when it could not.
int RunProgram(std::string_view program, std::string_view arguments);

// SENDFILE( and RECEIVEFILE(: the files their text names (see builtins_transfer.cpp).
MacroTransfer TransferOfText(std::string_view text, bool send);

// A box or dialog a built-in is waiting on: the answer arrives later (no nested event loop)
// and is taken when the same instruction of the same macro runs again.
struct PendingAnswer {
    const void* site = nullptr;
    std::uint64_t macro = 0; // which macro asked (ProgramBuiltins::macroSerial)
    bool answered = false;
    int button = 0;
    std::optional<std::string> text;
};

// TXPKT( and RXPKT(: the packet layer of the PC-to-PC link over the held received stream.
struct PacketChannel {
    using Clock = std::function<std::uint64_t()>; // milliseconds, monotonic
    bool open = false;                            // PKTIME( gave it its buffer
    std::uint32_t ackMs = 0, receiveMs = 0;
    std::uint64_t lastActivity = 0, lastSend = 0;
    int sendsLeft = 0;
    int txStatus = 2;
    std::vector<std::uint8_t> lastPacket;
    pctopc::PacketReader reader;
};

class ProgramBuiltins {
public:
    explicit ProgramBuiltins(Interpreter& in);

    void setProgram(MacroProgram* program) { program_ = program; }
    MacroProgram* program() const { return program_; }
    // Where SAVEVARS writes (tests point it elsewhere); empty: the private default.
    void setVarSavePath(std::string path) { varSavePath_ = std::move(path); }
    std::string varSavePath() const;
    // The packet time-outs' clock (tests step it); default: the monotonic clock.
    void setClock(PacketChannel::Clock clock) { clock_ = std::move(clock); }

    // Once per tick: a SEND( waiting for its output to leave goes on when it has; the
    // end of a transfer is noted for XFER?.
    void tick();
    void macroEnded();

    // Program-wide, kept from one macro to the next and over CHAIN(.
    std::array<std::int32_t, kGlobalInts> globalInts{};
    std::array<std::string, kGlobalStrings> globalStrings;

private:
    void registerSettings(Builtins& b);
    void registerVariables(Builtins& b);
    void registerLine(Builtins& b);
    void registerTexts(Builtins& b);
    void registerSession(Builtins& b);   // builtins_session.cpp
    void registerWindows(Builtins& b);   // builtins_windows.cpp
    void registerTerminal(Builtins& b);  // builtins_terminal.cpp
    void registerTransfers(Builtins& b); // builtins_transfer.cpp
    void registerPackets(Builtins& b);   // builtins_packets.cpp
    void registerDialogs(Builtins& b);   // builtins_dialogs.cpp

    // Dialog built-ins: asks once (after the attention check), then Retry until the answer
    // is in; returns the answer when it is, else nothing and sets `wait`.
    std::optional<PendingAnswer> answerFor(BuiltinCall& c, StepResult& wait,
                                           const std::function<void()>& ask);
    std::uint64_t now() const;
    void holdReceived();
    StepResult transmitPacket(BuiltinCall& c);
    int packetStatus();
    int receivePacket(BuiltinCall& c);

    Interpreter& in_;
    MacroProgram* program_ = nullptr;
    std::string varSavePath_;
    bool sendWaiting_ = false;
    // XFER?: a transfer was seen running; its result is read once after it ends.
    bool sawTransfer_ = false;
    bool resultUnread_ = false;
    bool trap_ = false;       // MACROTRAP(
    bool haltLocked_ = false; // MACROHALT(
    bool dialogsOff_ = false; // DISABLE(
    std::uint64_t macroSerial_ = 1;
    std::optional<PendingAnswer> pending_;
    PacketChannel packets_;
    PacketChannel::Clock clock_;
};

} // namespace telvora::macro
