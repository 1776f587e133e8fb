// tvhost's settings from the start line the remote installer writes (BHOSTARO.BAT):
//
//   HOSTARO port "," rate [ "," super "," restricted "," directory ] [ "," answer ]
//
// The password group is present or absent as a whole; its fields are read by position.
// Reading them from the file keeps every password off the command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::tvhost {

struct HostSettings {
    std::string port; // "COM1" .. "COM4a"
    std::uint32_t baud = 2400;
    std::string superPassword;       // empty: any logon is a super user
    std::string restrictedPassword;  // empty: any other logon is a restricted user
    std::string restrictedDirectory; // DOS path; empty: restricted users go anywhere
    std::string answerCommand;       // modem answer command in "^X" notation; empty: none
};

// Nothing when the line is not a start line (wrong program word, unknown rate).
std::optional<HostSettings> parseStartLine(std::string_view line);

// "^M" and the like as bytes ("^^" is a caret).
std::string controlText(std::string_view notation);

// The serial device that stands for a DOS port name on this machine.
std::string deviceForPort(std::string_view port);

} // namespace telvora::tvhost
