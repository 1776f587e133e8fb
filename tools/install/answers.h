// The installer's answers, the port and baud-rate choices, and the two batch lines
// (BHOSTARO.BAT starts Hostaro, EHOSTARO.BAT removes it) written from the answers.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace telvora::install {

struct PortChoice {
    std::string_view name;   // as written in the batch line, "COM1" .. "COM4a"
    std::string_view wiring; // the UART address and interrupt shown beside the choice
};

inline constexpr std::array<PortChoice, 6> kPorts{{
    {"COM1", "Address=3F8H Int 4"},
    {"COM2", "Address=2F8H Int 3"},
    {"COM3", "Address=3E8H Int 4"},
    {"COM4", "Address=2E8H Int 3"},
    {"COM3a", "Address=2E8H Int 4"},
    {"COM4a", "Address=2E0H Int 3"},
}};

inline constexpr std::array<std::string_view, 8> kBaudRates{"1200",  "2400",  "4800",  "9600",
                                                            "19.2K", "38.4K", "57.6K", "115K"};

// COMMAND.COM reads at most this many characters of a batch line and drops the rest.
inline constexpr std::size_t kDosLineMax = 127;

inline constexpr int kDefaultPort = 0; // COM1
inline constexpr int kDefaultBaud = 1; // 2400

struct Answers {
    std::string directory = "C:\\HOSTARO";
    int port = kDefaultPort; // index into kPorts
    int baud = kDefaultBaud; // index into kBaudRates
    std::string superPassword;
    std::string restrictedPassword;
    // Asked only when restrictedPassword is not empty; otherwise it keeps the
    // installation directory, so callers who may log on without a password stay confined.
    std::string restrictedDirectory;
    bool answerModem = true;
    std::string answerCommand = "ATE0V0S0=2^M";
    std::string disableCommand = "ATS0=0^M";
};

// BHOSTARO.BAT: "HOSTARO port,rate[,super,restricted,directory][,answer]" and one CR.
// The password group is left out entirely when the Super User password is empty; inside
// it every field keeps its comma, so Hostaro reads the fields by position.
std::string startLine(const Answers& a);

// EHOSTARO.BAT: "HOSTARO OFF[,disable]" and one CR.
std::string stopLine(const Answers& a);

} // namespace telvora::install
