// The telnet protocol as a pure state machine, apart from any socket: bytes from the
// network go in, data bytes and the replies owed to the server come out; data bytes going
// the other way are encoded for the wire.
//
// The client agrees to BINARY both ways, SUPPRESS-GO-AHEAD both ways, the server's ECHO,
// TERMINAL-TYPE (answered with the emulation's name in upper case) and NAWS (the screen
// size, sent again when it changes); every other option is refused. Negotiation follows the
// "Q method": a request is answered only when it would change the option's state, so two
// ends can never loop. Outside BINARY a carriage return travels as CR NUL (or CR LF when
// a line feed follows it), and a received CR NUL is a lone CR. A data byte FFh travels as
// IAC IAC both ways.
#pragma once
#include "platform/serial_port.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telvora::platform::telnet {

// Commands and options on the wire.
inline constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                              GA = 249, EL = 248, EC = 247, AYT = 246, AO = 245, IP = 244,
                              BRK = 243, DM = 242, NOP = 241, SE = 240;
inline constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kTerminalType = 24,
                              kWindowSize = 31;
inline constexpr std::uint8_t kTypeIs = 0, kTypeSend = 1;

// Where one side of one option stands (RFC 1143).
enum class OptionState : std::uint8_t { No, Yes, WantNo, WantYes };

// The name a server is told: "vt102" -> "VT102".
std::string TerminalTypeName(const TerminalIdentity& t);

class Codec {
public:
    explicit Codec(TerminalIdentity terminal = {});

    // What the client offers as the connection opens: DO/WILL BINARY, DO SGA, WILL
    // TERMINAL-TYPE, WILL NAWS. Appends to `wire`.
    void start(std::vector<std::uint8_t>& wire);

    // Bytes from the server: data appended to `data`, replies (negotiation answers, the
    // terminal type, the window size) appended to `replies`. Any split of the input gives
    // the same result.
    void decode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
                std::vector<std::uint8_t>& replies);

    // Data bytes for the server, appended to `wire`. When `ends` is given, ends[i] is the
    // size of `wire` after data byte i (so a partial send can be mapped back to data).
    void encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& wire,
                std::vector<std::size_t>* ends = nullptr) const;

    // IAC BRK.
    static void encodeBreak(std::vector<std::uint8_t>& wire);

    // A new terminal type or screen size: the size goes out at once when NAWS is on; the
    // type is told at the server's next request.
    void setTerminal(const TerminalIdentity& t, std::vector<std::uint8_t>& wire);

    OptionState ours(std::uint8_t option) const { return us_[option]; }
    OptionState theirs(std::uint8_t option) const { return him_[option]; }
    bool binaryIn() const { return him_[kBinary] == OptionState::Yes; }
    bool binaryOut() const { return us_[kBinary] == OptionState::Yes; }

    // Longest subnegotiation kept; a longer one is skipped to its end.
    static constexpr std::size_t kMaxSubnegotiation = 256;

private:
    enum class State : std::uint8_t { Data, Iac, Verb, Sub, SubIac };

    void afterIac(std::uint8_t b, std::vector<std::uint8_t>& data);
    void command(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& replies);
    void subnegotiation(std::vector<std::uint8_t>& replies);
    void enabledOurs(std::uint8_t option, std::vector<std::uint8_t>& replies);
    void sendWindowSize(std::vector<std::uint8_t>& wire) const;

    TerminalIdentity terminal_;
    std::array<OptionState, 256> us_{};  // options this side performs
    std::array<OptionState, 256> him_{}; // options the server performs
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    bool afterCr_ = false; // the last data byte was CR outside BINARY: a NUL after it goes
    std::vector<std::uint8_t> sub_;
    bool subOverflow_ = false;
};

} // namespace telvora::platform::telnet
