// Program-wide settings: the section "Telvora" of the settings file (directories, editor,
// backup, phone prefix, protocol timing, caret and auto size) and the section "Ports",
// which maps COM1..COM4 to devices. Conversion to and from key/value pairs lives here;
// the file itself is read and written through platform/ini_file.h.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace telvora::shell {

inline constexpr const char* kSettingsSection = "Telvora";
inline constexpr const char* kPortsSection = "Ports";

enum class ProtocolTiming { Tight = 0, Normal = 1, Loose = 2, Sloppy = 3 };

struct ProgramSettings {
    std::optional<std::string> tfsDir; // session files; absent = not installed
    std::string helpDir;               // the program's own data directory
    std::string downloadDir;
    std::string macroDir;
    std::string captureDir;
    std::string editor;
    bool backup = false;
    std::string phonePrefix;
    ProtocolTiming timing = ProtocolTiming::Normal;
    bool blockCursor = false;
    bool autoSize = false;
    // The printer chosen in Printer Setup (a print queue's name; "file:PATH" prints to a
    // PDF file); empty = the system's default printer.
    std::string printer;
    std::array<std::string, 4> ports{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
};

using KeyLookup = std::function<std::optional<std::string>(const char* section, const char* key)>;
using KeyStore = std::function<void(const char* section, const char* key, const std::string& v)>;

ProgramSettings readSettings(const KeyLookup& get);
void writeSettings(const ProgramSettings& s, const KeyStore& put);

std::string timingName(ProtocolTiming t);
ProtocolTiming timingFromName(const std::string& s); // anything unknown reads as Normal

// The desktop's text editor: $VISUAL, else $EDITOR, else a graphical default.
std::string defaultEditor();

// The port device for COM index 0..3 (clamped: any other index is COM4, as the port open
// does).
const std::string& portDevice(const ProgramSettings& s, int portIndex);

} // namespace telvora::shell
