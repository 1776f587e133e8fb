/*
 * Reads the installer's start line, "HOSTARO port,rate" optionally followed by three password
 * fields and a modem answer command, into HostSettings, and turns the answer command into line
 * bytes and a COM port name into a device path.
 */
#include "start_line.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace telvora::tvhost {

namespace {

// Always at least one field: "" gives {""}, and "a,,b" gives three with an empty middle.
std::vector<std::string> split(std::string_view s) {
    std::vector<std::string> v(1);
    for (const char c : s) {
        if (c == ',')
            v.emplace_back();
        else
            v.back().push_back(c);
    }
    return v;
}

// What the installer lets a password or path hold: letters, digits, ":" and "\".
bool dosText(std::string_view s) {
    // The empty string passes, so empty password fields still form the group.
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '\\') return false;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::optional<HostSettings> parseStartLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    constexpr std::string_view kWord = "HOSTARO ";
    // The keyword matches in any case and must be followed by at least one more character.
    if (line.size() <= kWord.size() || upper(std::string(line.substr(0, kWord.size()))) != kWord)
        return std::nullopt;
    const auto f = split(line.substr(kWord.size()));
    if (f.size() < 2) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 8> kRates{
        {{"1200", 1200},
         {"2400", 2400},
         {"4800", 4800},
         {"9600", 9600},
         {"19.2K", 19200},
         {"38.4K", 38400},
         {"57.6K", 57600},
         {"115K", 115200}}};
    HostSettings s;
    s.port = f[0];
    bool rateOk = false;
    for (const auto& [text, baud] : kRates)
        if (upper(f[1]) == text) s.baud = baud, rateOk = true;
    if (!rateOk) return std::nullopt;
    std::size_t next = 2;
    // The password group: three DOS-text fields (a modem command has "=" or the like).
    if (f.size() >= 5 && dosText(f[2]) && dosText(f[3]) && dosText(f[4])) {
        s.superPassword = upper(f[2]);
        s.restrictedPassword = upper(f[3]);
        s.restrictedDirectory = upper(f[4]);
        next = 5;
    }
    // Fields not taken as passwords are joined again with commas into the answer command. Example:
    // "HOSTARO COM2,9600,ATS0=1" gives port COM2, 9600 baud, no passwords and answer command
    // "ATS0=1".
    for (std::size_t i = next; i < f.size(); ++i)
        s.answerCommand += (i > next ? "," : "") + f[i];
    return s;
}

std::string controlText(std::string_view n) {
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        // ^X becomes the control byte of X: "^M" gives 13, "^^" gives "^", and a "^" at the end
        // stays as it is.
        if (n[i] == '^' && i + 1 < n.size()) {
            const char c = n[++i];
            out.push_back(c == '^' ? '^' : static_cast<char>(std::toupper(c) & 0x1f));
        } else {
            out.push_back(n[i]);
        }
    }
    return out;
}

std::string deviceForPort(std::string_view port) {
    const std::string p = upper(std::string(port));
    // Only the fourth character is checked: "COM1" gives /dev/ttyS0, "com4" gives /dev/ttyS3, and
    // any other port gives an empty name.
    if (p.size() >= 4 && p.compare(0, 3, "COM") == 0 && p[3] >= '1' && p[3] <= '4')
        return "/dev/ttyS" + std::string(1, static_cast<char>(p[3] - 1));
    return {};
}

} // namespace telvora::tvhost
