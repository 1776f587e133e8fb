// What the program-driving built-ins ask of the running program. The macro library knows
// nothing of windows or lines; the main window's wiring implements this over the program
// object, and a test implements it over a plain record.
#pragma once
#include "base/toggles.h"
#include "session/session_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// SENDFILE(, RECEIVEFILE(, SENDASCII( and RECEIVEASCII(: the files, and where they are
// read or written (empty: the download directory), the progress window shown or not.
struct MacroTransfer {
    bool send = true;
    bool ascii = false; // plain text with the session's pacing, one file
    bool showProgress = true;
    std::string directory;
    std::vector<std::string> names;
};

// What GETSCRCAP( reads: the screen the main window is on.
struct ScreenFacts {
    int width = 640, height = 480; // pixels
    int depth = 8;                 // bits per pixel
    int dpiX = 96, dpiY = 96;
    int widthMm = 0, heightMm = 0;
};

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
    // SEND(: text in control notation on the program's send road (local echo, the
    // recorder, "^$" a line break). Without one, its bytes are sent as they are.
    virtual void sendControlText(std::string_view text);
    virtual std::size_t outputWaiting() const = 0;
    // 0 starting, 1 on line by modem, 2 on line locally, 3 failed or disconnected.
    virtual int connectionStatus() const = 0;
    virtual bool transferRunning() const = 0;
    virtual void setStatusLine(std::string_view text) = 0;
    virtual std::string statusLine() const = 0;

    // --- sessions and the program (START, STOP, NEW, OPEN(, SAVEAS(, CLOSE, SYSTEM) ---
    // Every entry below has a quiet default, so a program that offers less still runs
    // macros that use it.
    virtual bool toggleOn(base::Toggle) const { return false; }
    virtual bool toggleEnabled(base::Toggle) const { return false; }
    virtual void pressToggle(base::Toggle) {}
    virtual void enableToggle(base::Toggle, bool) {}
    // START: the session starts as the Start toggle starts it, told it is a macro's start.
    virtual void startSession() {}
    virtual void newSession() {}
    // OPEN(: 0 done, 1 a session is started, 2 no memory, 3 unreadable, 4 wrong password.
    virtual int openSession(std::string_view name, std::string_view password, int mode) {
        (void)name, (void)password, (void)mode;
        return 3;
    }
    virtual bool saveSessionAs(std::string_view name) {
        (void)name;
        return false;
    }
    virtual void closeProgram() {}
    virtual void writeProgramSettings() {}
    // ACTIVATESESS: the record's display, keyboard and port settings take effect.
    virtual void activateSession() {}
    // DIAL(: number (empty: the session's own) dialled on the started session's line with
    // the modem prefix and suffix, or the session started with it as its number.
    virtual void dial(std::string_view number) { (void)number; }

    // --- the terminal and the received stream ---
    virtual void clearScreen() {}
    virtual void pasteClipboard() {}
    // PRINT(: shown as if received (capture, display filter, emulation); nothing is sent.
    virtual void display(std::span<const std::uint8_t> bytes) { (void)bytes; }
    virtual void printText(std::span<const std::uint8_t> bytes) { (void)bytes; }
    virtual void captureText(std::span<const std::uint8_t> bytes) { (void)bytes; }
    // MACROTRAP( and PKTIME(: while held, received bytes wait for the macro instead of
    // going to the terminal; readHeld() takes at most max of them.
    virtual void holdReceived(bool on) { (void)on; }
    virtual std::string readHeld(std::size_t max) {
        (void)max;
        return {};
    }
    virtual bool lineOpen() const { return false; }
    // Both directions of the port emptied (TXPKT( starts clean).
    virtual void flushLine() {}

    // --- transfers (through the program's one transfer owner) ---
    // SENDFILE(, RECEIVEFILE(, SENDASCII( and RECEIVEASCII(: false when none could start.
    virtual bool startTransfer(const MacroTransfer& t) {
        (void)t;
        return false;
    }
    // The last transfer's result code: 0 complete, else its 13xx message - 1310.
    virtual int transferResult() const { return 0; }
    virtual int sessionProtocol() const { return 0; }

    // --- windows: handles are indexes into this program's own top-level windows, 1 being
    // the main window; no other program's windows are reached ---
    virtual void activateMainWindow() {}
    virtual bool activateWindow(std::string_view title) {
        (void)title;
        return false;
    }
    virtual bool mainWindowActive() const { return false; }
    virtual void moveMainWindow(int x, int y, int width, int height) {
        (void)x, (void)y, (void)width, (void)height;
    }
    virtual void setFocusWindow(int handle) { (void)handle; }
    virtual int focusWindow() const { return 0; }
    virtual ScreenFacts screen() const { return {}; }
    virtual void typeText(std::string_view text) { (void)text; }
    virtual void typeKey(int shift, int key1, int key2) { (void)shift, (void)key1, (void)key2; }
    virtual void beep() {}
    virtual void setHelpFile(std::string_view name) { (void)name; }
    virtual void setDialogsDisabled(bool on) { (void)on; }

    // --- boxes and dialogs: each answers later through done(), never in a nested loop.
    // The answer is dropped by the built-ins when the macro asking has ended. ---
    virtual void askBox(std::string_view text, bool withCancel, std::function<void(int)> done) {
        (void)text, (void)withCancel;
        done(1);
    }
    // The macro that asked has ended: boxes and dialogs still open go without an answer.
    virtual void closeDialogs() {}
    // Input, save-as and open-file: the text chosen, or nothing on Cancel.
    using TextAnswer = std::function<void(std::optional<std::string>)>;
    virtual void askInput(std::string_view prompt, std::string_view value, TextAnswer done) {
        (void)prompt, (void)value;
        done(std::nullopt);
    }
    virtual void askSaveAs(std::string_view title, std::string_view name, TextAnswer done) {
        (void)title, (void)name;
        done(std::nullopt);
    }
    virtual void askOpenFile(std::string_view title, std::string_view pattern, TextAnswer done) {
        (void)title, (void)pattern;
        done(std::nullopt);
    }
};

} // namespace telvora::macro
