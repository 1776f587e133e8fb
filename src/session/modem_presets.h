// The modem models of the session editor and the commands and result codes each one
// loads. The table is text in the string table (one string per model), so it is parsed
// and checked here rather than trusted.
#pragma once
#include "session/session_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::session {

inline constexpr int kModemCommandCount = 10;
inline constexpr int kResultCodeCount = 12;
inline constexpr int kModemModelCount = 21;
inline constexpr int kModemNamesText = 1093;  // 1093..1096, "-Custom-" first
inline constexpr int kModemPresetText = 1110; // + model 1..21

struct ModemPreset {
    // In record order: modemInit, modemActiveDcd, modemIgnoreDtr, modemDisconnect,
    // modemErrorFreeInit, modemAnswer, modemSpeakerVol, modemSpeakerCtl,
    // modemDialPrefix, modemDialSuffix.
    std::array<std::string, kModemCommandCount> commands;
    std::array<std::int16_t, kResultCodeCount> resultCodes{};
    bool operator==(const ModemPreset&) const = default;
};

// A result code as the modem table writes it: its leading decimal digits ("9R" is 9),
// 0 when there are none, at most 32767.
std::int16_t ParseResultCode(std::string_view text);

// Ten commands then exactly twelve codes, comma-separated; anything after the twelfth
// code must be empty (the table ends some presets with a spare comma). Nothing when the
// text has fewer fields or more non-empty ones.
std::optional<ModemPreset> ParseModemPreset(std::string_view text);

// The models of the built-in string table: names[0] is "-Custom-", names[n] and
// presets[n - 1] are model n.
struct ModemTable {
    std::vector<std::string> names;
    std::vector<ModemPreset> presets;
};
const ModemTable& BuiltInModemTable();

// The modem fields of the record, as a preset holds them.
ModemPreset ModemSettingsOf(const SessionRecord& r);
void ApplyModemSettings(const ModemPreset& p, SessionRecord& r);

// Splits a comma-separated list string; a trailing comma ends the list.
std::vector<std::string> SplitCommaList(std::string_view text);

} // namespace telvora::session
