// Emulation names as the session editor and the command line spell them.
#include "terminal/settings.h"

#include <algorithm>
#include <cctype>

namespace telvora::terminal {

namespace {
// The order matches the Emulation numbers, so an index into this table is the enum value and the
// enum value is the index.
constexpr std::array<std::string_view, 6> kNames = {"Ansi",   "Ansi-BBS", "None",
                                                    "Vidtex", "VT-102",   "VT-52"};

bool sameText(std::string_view a, std::string_view b) {
    // The lengths are compared first. Each char is cast to unsigned char before tolower, so bytes
    // above 127 never pass negative values; for example, "vt-102" matches "VT-102".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

std::optional<Emulation> emulationFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (sameText(name, kNames[i])) return static_cast<Emulation>(i);
    return std::nullopt;
}

std::string_view emulationName(Emulation e) {
    auto i = static_cast<std::size_t>(e);
    // A number beyond the table, such as an unknown value read from a record, gives "?" instead of
    // indexing past the end.
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

} // namespace telvora::terminal
