// What the program-driving built-ins ask of the running program. The macro library knows
// nothing of windows or lines; the main window's wiring implements this over the program
// object, and a test implements it over a plain record.
#pragma once
#include "session/session_record.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace telvora::macro {

// The program-wide settings a macro may read and change by index; SYSTEM writes them.
struct ProgramWideSettings {
    int protocolTiming = 1; // 0 Tight, 1 Normal, 2 Loose, 3 Sloppy
    bool backupFiles = false;
    bool blockCursor = false;
    bool autoSize = false;
    // help, session files, downloads, macros, capture, text editor
    std::array<std::string, 6> paths;
    std::string phonePrefix;
};
inline constexpr std::size_t kProgramPathLength = 64;

class MacroProgram {
public:
    virtual ~MacroProgram() = default;

    // The current session record (never a copy in an editor).
    virtual session::SessionRecord& sessionRecord() = 0;
    virtual ProgramWideSettings& programSettings() = 0;
    // A program-wide setting was changed (the window may apply it).
    virtual void programSettingsChanged() {}

    virtual bool sessionStarted() const = 0;
    // The activity state is Terminal: nothing else (a transfer, a dialog) has the line.
    virtual bool terminalIdle() const = 0;
    // Bytes to the line, never blocking; outputWaiting() counts what the port has not
    // taken yet (a peer holding XOFF keeps it from draining).
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    virtual std::size_t outputWaiting() const = 0;
    // 0 starting, 1 on line by modem, 2 on line locally, 3 failed or disconnected.
    virtual int connectionStatus() const = 0;
    virtual bool transferRunning() const = 0;
    virtual void setStatusLine(std::string_view text) = 0;
    virtual std::string statusLine() const = 0;
};

} // namespace telvora::macro
