/*
 * Converts ProgramSettings to and from section, key and value strings through lookup and store
 * callbacks supplied by the caller, so the same code serves any backing store. readSettings starts
 * from the struct's defaults and replaces only what the lookup yields. writeSettings writes every
 * key back in a form that readSettings reads to the same values.
 */
#include "shell/settings.h"

#include <cstdlib>

namespace telvora::shell {
namespace {

// An absent key gives the fallback, but a key that is present with an empty value gives the empty
// string instead.
std::string valueOr(const KeyLookup& get, const char* key, const std::string& fallback) {
    auto v = get(kSettingsSection, key);
    return v ? *v : fallback;
}

// Only the exact value "1" is true; "0", "TRUE" and a missing key are all false.
bool flagOf(const KeyLookup& get, const char* key) {
    auto v = get(kSettingsSection, key);
    return v && *v == "1";
}

const char* kPortKeys[4] = {"COM1", "COM2", "COM3", "COM4"};

} // namespace

std::string timingName(ProtocolTiming t) {
    switch (t) {
    case ProtocolTiming::Tight: return "TIGHT";
    case ProtocolTiming::Loose: return "LOOSE";
    case ProtocolTiming::Sloppy: return "SLOPPY";
    case ProtocolTiming::Normal: break;
    }
    return "NORMAL";
}

// Matching is case-sensitive, so "tight" reads as Normal.
ProtocolTiming timingFromName(const std::string& s) {
    if (s == "TIGHT") return ProtocolTiming::Tight;
    if (s == "LOOSE") return ProtocolTiming::Loose;
    if (s == "SLOPPY") return ProtocolTiming::Sloppy;
    return ProtocolTiming::Normal;
}

// A variable that is set but empty is skipped like an unset one.
std::string defaultEditor() {
    for (const char* name : {"VISUAL", "EDITOR"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "xdg-open";
}

ProgramSettings readSettings(const KeyLookup& get) {
    ProgramSettings s;
    s.tfsDir = get(kSettingsSection, "TfsDir");
    // An empty TfsDir counts as not set up, so the empty string that writeSettings stores for an
    // absent value reads back as absent.
    if (s.tfsDir && s.tfsDir->empty()) s.tfsDir.reset();
    s.helpDir = valueOr(get, "Help", "");
    s.downloadDir = valueOr(get, "DownLoadDir", "");
    s.macroDir = valueOr(get, "MacroDir", "");
    s.captureDir = valueOr(get, "CaptureDir", "");
    s.editor = valueOr(get, "Editor", defaultEditor());
    s.backup = valueOr(get, "Backup", "FALSE") == "TRUE";
    // Capped at 63 bytes, the same cap System Defaults applies on OK.
    s.phonePrefix = valueOr(get, "Global Phone Prefix", "").substr(0, 63);
    s.timing = timingFromName(valueOr(get, "Protocol Timing", "NORMAL"));
    s.blockCursor = flagOf(get, "Block Cursor");
    s.autoSize = flagOf(get, "Auto Size");
    s.printer = valueOr(get, "Printer", "");
    // A missing or empty port key keeps that slot's default /dev/ttySn device.
    for (int i = 0; i < 4; ++i)
        if (auto v = get(kPortsSection, kPortKeys[i]); v && !v->empty()) s.ports[i] = *v;
    return s;
}

void writeSettings(const ProgramSettings& s, const KeyStore& put) {
    put(kSettingsSection, "Help", s.helpDir);
    put(kSettingsSection, "TfsDir", s.tfsDir.value_or(""));
    put(kSettingsSection, "DownLoadDir", s.downloadDir);
    put(kSettingsSection, "MacroDir", s.macroDir);
    put(kSettingsSection, "CaptureDir", s.captureDir);
    put(kSettingsSection, "Editor", s.editor);
    put(kSettingsSection, "Backup", s.backup ? "TRUE" : "FALSE");
    put(kSettingsSection, "Protocol Timing", timingName(s.timing));
    put(kSettingsSection, "Global Phone Prefix", s.phonePrefix);
    put(kSettingsSection, "Block Cursor", s.blockCursor ? "1" : "0");
    put(kSettingsSection, "Auto Size", s.autoSize ? "1" : "0");
    put(kSettingsSection, "Printer", s.printer);
    for (int i = 0; i < 4; ++i)
        put(kPortsSection, kPortKeys[i], s.ports[i]);
}

const std::string& portDevice(const ProgramSettings& s, int portIndex) {
    // Indexes 0 to 2 select their own slot; anything else, such as -1 or 7, selects slot 3.
    return s.ports[portIndex >= 0 && portIndex < 3 ? portIndex : 3];
}

} // namespace telvora::shell
