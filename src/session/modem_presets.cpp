/*
 * Turns the editor's modem table from string-table text into a list of names and presets, and
 * copies a preset's ten commands and twelve result codes into and out of a SessionRecord.
 * BuiltInModemTable parses the strings on first use and keeps the result. ModemSettingsOf and
 * ApplyModemSettings pair the record's modem fields with commands 0..9 in the same order.
 */
#include "session/modem_presets.h"

#include "base/string_table.h"

#include <limits>

namespace telvora::session {

// Stops once start reaches the end, so "a,b," gives two items and "" gives none. An empty item
// between commas, as in "a,,b", is kept.
std::vector<std::string> SplitCommaList(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            break;
        }
        out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Reading stops at the first non-digit. The value is clamped as soon as it passes 32767, so the
// int cannot overflow: "99999" returns 32767 after its fifth digit.
std::int16_t ParseResultCode(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int16_t>::max())
            return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(value);
}

namespace {

// Split at every comma, keeping empty fields, including a last one after a final comma.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

template <std::size_t N> std::string Text(const TextField<N>& f) {
    return TextOf(f);
}

} // namespace

// Fields 0..9 are the commands and fields 10..21 are the codes. A preset with one trailing comma
// has 23 fields with an empty last one, so it is accepted; a non-empty 23rd field is not.
std::optional<ModemPreset> ParseModemPreset(std::string_view text) {
    const auto fields = Fields(text);
    constexpr std::size_t kNeeded = kModemCommandCount + kResultCodeCount;
    if (fields.size() < kNeeded) return std::nullopt;
    for (std::size_t i = kNeeded; i < fields.size(); ++i)
        if (!fields[i].empty()) return std::nullopt;
    ModemPreset p;
    for (int i = 0; i < kModemCommandCount; ++i)
        p.commands[i] = std::string(fields[i]);
    for (int i = 0; i < kResultCodeCount; ++i)
        p.resultCodes[i] = ParseResultCode(fields[kModemCommandCount + i]);
    return p;
}

const ModemTable& BuiltInModemTable() {
    static const ModemTable table = [] {
        ModemTable t;
        // The names of four consecutive strings are appended in order, so names[0] is the first
        // item of the first string.
        for (int id = kModemNamesText; id < kModemNamesText + 4; ++id)
            for (auto& name : SplitCommaList(base::str(id)))
                t.names.push_back(name);
        for (int n = 1; n <= kModemModelCount; ++n) {
            // A preset that fails to parse becomes an empty preset instead of being dropped, so
            // presets[n - 1] stays aligned with model n.
            auto p = ParseModemPreset(base::str(kModemPresetText + n));
            t.presets.push_back(p.value_or(ModemPreset{}));
        }
        return t;
    }();
    return table;
}

ModemPreset ModemSettingsOf(const SessionRecord& r) {
    ModemPreset p;
    p.commands = {Text(r.modemInit),       Text(r.modemActiveDcd),     Text(r.modemIgnoreDtr),
                  Text(r.modemDisconnect), Text(r.modemErrorFreeInit), Text(r.modemAnswer),
                  Text(r.modemSpeakerVol), Text(r.modemSpeakerCtl),    Text(r.modemDialPrefix),
                  Text(r.modemDialSuffix)};
    p.resultCodes = r.resultCodes;
    return p;
}

void ApplyModemSettings(const ModemPreset& p, SessionRecord& r) {
    SetText(r.modemInit, p.commands[0]);
    SetText(r.modemActiveDcd, p.commands[1]);
    SetText(r.modemIgnoreDtr, p.commands[2]);
    SetText(r.modemDisconnect, p.commands[3]);
    SetText(r.modemErrorFreeInit, p.commands[4]);
    SetText(r.modemAnswer, p.commands[5]);
    SetText(r.modemSpeakerVol, p.commands[6]);
    SetText(r.modemSpeakerCtl, p.commands[7]);
    SetText(r.modemDialPrefix, p.commands[8]);
    SetText(r.modemDialSuffix, p.commands[9]);
    r.resultCodes = p.resultCodes;
}

} // namespace telvora::session
