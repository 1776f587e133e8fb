// Reading the defaults settings file.
#include "defaults_file.h"

#include "entry.h"

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

#include <optional>

namespace telvora::install {

namespace {

// The size bound handed to platform::readFile when loadDefaults reads the file.
constexpr std::size_t kDefaultsMax = 64 * 1024; // a few lines; more is not this file

// The value as a password answer, or nothing when it cannot be one.
std::optional<std::string> passwordValue(std::string_view v) {
    // The length is checked on the raw value, then each character goes through the same filter as
    // typed DOS text, so "gatekeep" gives "GATEKEEP", while "pass word" or a ninth character gives
    // nothing; an empty value gives an empty password.
    if (v.size() > kPasswordMax) return std::nullopt;
    std::string out;
    for (char c : v) {
        char a = acceptChar(Charset::DosText, c);
        if (!a) return std::nullopt;
        out += a;
    }
    return out;
}

DefaultsResult failure(std::string what) {
    DefaultsResult r;
    r.error = std::move(what);
    return r;
}

} // namespace

DefaultsResult parseDefaults(std::string_view text) {
    auto ini = platform::IniFile::parse(text);
    DefaultsResult r;
    // Each pair names a key and the field its value is stored in through the pointer; keys are
    // read in this order, so the first missing or bad one decides the error, and ok is set only
    // after both are stored.
    for (auto [key, value] : {std::pair{"SuperUserPassword", &r.values.superPassword},
                              std::pair{"RestrictedUserPassword", &r.values.restrictedPassword}}) {
        auto raw = ini.get("Defaults", key);
        if (!raw) return failure(std::string("[Defaults] has no ") + key);
        auto password = passwordValue(*raw);
        if (!password)
            return failure(std::string(key) +
                           ": a password is at most 8 letters, digits, \":\" or \"\\\"");
        *value = *password;
    }
    r.ok = true;
    return r;
}

DefaultsResult loadDefaults(const std::filesystem::path& file) {
    auto text = platform::readFile(file.string(), kDefaultsMax);
    if (!text.data) return failure(text.reason);
    DefaultsResult r = parseDefaults(*text.data);
    // Only a parse error gets the path in front, as "/opt/tv/tvhostinst.ini: [Defaults] has no
    // SuperUserPassword"; a read failure above passes readFile's reason unchanged.
    if (!r.ok) r.error = file.string() + ": " + r.error;
    return r;
}

std::vector<std::filesystem::path> defaultsCandidates(const std::filesystem::path& exeDir,
                                                      std::string_view dataDirFromBin) {
    // With exeDir /opt/tv/bin and dataDirFromBin "../share/tv" this gives
    // /opt/tv/bin/tvhostinst.ini, then /opt/tv/share/tv/tvhostinst.ini, with the ".." folded away
    // by lexically_normal.
    return {
        exeDir / kDefaultsFileName,
        (exeDir / std::filesystem::path(dataDirFromBin) / kDefaultsFileName).lexically_normal()};
}

std::filesystem::path findDefaultsFile(const std::filesystem::path& exeDir,
                                       std::string_view dataDirFromBin) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a candidate that cannot be
    // checked is passed over like a missing one, and so is a directory of that name.
    for (const auto& candidate : defaultsCandidates(exeDir, dataDirFromBin))
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    return {};
}

} // namespace telvora::install
