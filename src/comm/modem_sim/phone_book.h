// Where the built-in modem's calls go: the [Phone Book] of the settings file maps a
// number to a remote end ("exec:COMMAND" run on a pty, "telnet:HOST[:PORT]", "ssh:HOST",
// or "host:port" as plain TCP) and optionally to how the call answers, for trying out the
// dialing machinery:
//
//   5551234=exec:sz -q /home/me/file
//   5552323=telnet:bbs.example.org
//   5550000=busy 2, speed 9600; 127.0.0.1:2323
//   5559999=nodialtone
//
// Before the ';' come the call's answer words: "busy N" (BUSY N times first),
// "nodialtone", "nocarrier", "noanswer", "silence", "speed N", "code N" (the numeric
// connect code), "delay MS". A number is matched by its digits, '*' and '#' only.
#pragma once
#include "comm/modem_sim/hayes_modem.h"
#include "platform/ini_file.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::comm::modem {

struct PhoneBookEntry {
    Scenario scenario;
    std::string target; // a port ("exec:", "telnet:", "ssh:"), "host:port" or empty
};

using PhoneBook = std::map<std::string, PhoneBookEntry>;

inline constexpr const char* kPhoneBookSection = "Phone Book";

// The digits a modem dials for `number` ("555-1234" is "5551234").
std::string DialedDigits(std::string_view number);
// One entry's value; nothing when a word is unknown or a count is out of range.
std::optional<PhoneBookEntry> ParsePhoneBookEntry(std::string_view value);
// Every valid entry of the section; a bad one is left out.
PhoneBook ReadPhoneBook(const platform::IniFile& ini);

// The options after "modem:" (comma-separated): "ring=NUMBER" raises an incoming call from
// the phone book's NUMBER as soon as the port opens (answer mode).
struct ModemPortOptions {
    std::string ringFrom;
    bool ring = false;
};
ModemPortOptions ParseModemPortOptions(std::string_view options);

} // namespace telvora::comm::modem
