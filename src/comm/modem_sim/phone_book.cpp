/*
 * Turns the [Phone Book] section of the settings into a PhoneBook keyed by dialed digits, and
 * parses the options after "modem:". An entry's value is a far end (a port-kind target or
 * host:port), comma-separated scenario words, or both as "words;target". A malformed word or
 * target drops the whole entry, and ReadPhoneBook skips it silently.
 */
#include "comm/modem_sim/phone_book.h"

#include "comm/modem_sim/remote_end.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace telvora::comm::modem {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    // Empty pieces are kept, so "busy 2," yields a second, empty word, which applyWord rejects.
    for (std::size_t at; (at = s.find(sep)) != std::string_view::npos; s.remove_prefix(at + 1))
        parts.push_back(trim(s.substr(0, at)));
    parts.push_back(trim(s));
    return parts;
}

std::optional<int> number(std::string_view s, int low, int high) {
    int n = 0;
    // The whole text must be the number: from_chars takes a leading '-', but no '+', space or
    // trailing text.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < low || n > high) return std::nullopt;
    return n;
}

// "host:port" with a port number: a TCP remote.
bool isHostPort(std::string_view s) {
    std::size_t colon = s.rfind(':');
    // The last colon splits host from port. The host must be non-empty and the port 1 to 65535, so
    // "localhost:2323" qualifies and ":23" does not.
    return colon != std::string_view::npos && colon > 0 && number(s.substr(colon + 1), 1, 65535);
}

bool applyWord(std::string_view word, Scenario& s) {
    using O = Scenario::Outcome;
    std::size_t space = word.find(' ');
    // The name runs to the first space and the rest is its argument. A bare "busy" fails because
    // number("") fails, and "nocarrier 1" fails because that word takes no argument.
    std::string_view name = word.substr(0, space);
    std::string_view arg = space == std::string_view::npos ? "" : trim(word.substr(space));
    if (name == "nodialtone" && arg.empty())
        s.outcome = O::NoDialtone;
    else if (name == "nocarrier" && arg.empty())
        s.outcome = O::NoCarrier;
    else if (name == "noanswer" && arg.empty())
        s.outcome = O::NoAnswer;
    else if (name == "silence" && arg.empty())
        s.outcome = O::Silence;
    else if (auto n = number(arg, 0, 99); name == "busy" && n)
        s.busyTimes = *n;
    else if (auto n = number(arg, 300, 115200); name == "speed" && n)
        s.speed = *n;
    else if (auto n = number(arg, 0, 255); name == "code" && n)
        s.connectCode = *n;
    else if (auto n = number(arg, 0, 60000); name == "delay" && n)
        s.delayMs = *n;
    else
        return false;
    return true;
}

} // namespace

std::string DialedDigits(std::string_view number) {
    std::string digits;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#')
            digits.push_back(c);
    return digits;
}

std::optional<PhoneBookEntry> ParsePhoneBookEntry(std::string_view value) {
    PhoneBookEntry e;
    value = trim(value);
    std::string_view words;
    // A value that is itself a port-kind target is taken whole, before any ';' is looked for.
    if (IsPortKindTarget(value)) {
        e.target = value;
    } else if (std::size_t semi = value.find(';'); semi != std::string_view::npos) {
        words = value.substr(0, semi);
        e.target = trim(value.substr(semi + 1));
        // An empty target after ';' is allowed and leaves words only.
        if (!e.target.empty() && !IsPortKindTarget(e.target) && !isHostPort(e.target))
            return std::nullopt;
    } else if (isHostPort(value)) {
        e.target = value;
    } else {
        words = value;
    }
    if (!trim(words).empty())
        for (std::string_view w : split(words, ','))
            if (!applyWord(w, e.scenario)) return std::nullopt;
    return e;
}

PhoneBook ReadPhoneBook(const platform::IniFile& ini) {
    PhoneBook book;
    for (const std::string& key : ini.keys(kPhoneBookSection)) {
        // "555-1234" is stored as "5551234". A key later in ini.keys() order with the same digits
        // overwrites an earlier one, and keys without digits are skipped.
        std::string digits = DialedDigits(key);
        if (digits.empty()) continue;
        if (auto e = ParsePhoneBookEntry(ini.value(kPhoneBookSection, key)))
            book[digits] = std::move(*e);
    }
    return book;
}

ModemPortOptions ParseModemPortOptions(std::string_view options) {
    ModemPortOptions o;
    for (std::string_view w : split(options, ',')) {
        // Any word starting with "ring" turns ringing on, and "ring=555-0100" also sets ringFrom
        // to "5550100". Without '=', ringFrom stays empty.
        if (w.rfind("ring", 0) != 0) continue;
        o.ring = true;
        if (std::size_t eq = w.find('='); eq != std::string_view::npos)
            o.ringFrom = DialedDigits(w.substr(eq + 1));
    }
    return o;
}

} // namespace telvora::comm::modem
