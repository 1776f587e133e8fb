// What the automation engine asks of the rest of the program: the program itself (the
// server's commands and items) and the running macro (its variables, and the result
// words of the client keywords that wait for an answer).
#pragma once
#include "base/toggles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvora::automation {

class ServerHost {
public:
    virtual ~ServerHost() = default;

    // The Start toggle is on (a session is started) / enabled (a session is open).
    virtual bool toggleOn(base::Toggle t) const = 0;
    virtual bool toggleEnabled(base::Toggle t) const = 0;
    virtual void pressToggle(base::Toggle t) = 0;
    // The activity state is Terminal: nothing else has the line.
    virtual bool terminalIdle() const = 0;
    // The file name of the open session (as opened, e.g. "bbs.tsf"); "" for none.
    virtual std::string sessionFileName() const = 0;
    // An initiation named a session file while none is started: open it as the command
    // line would (false when it is not in the session directory).
    virtual bool openSessionFile(const std::string& lowerName) = 0;
    // "[OPEN(": OpenSessionByName without any message box; 0 when opened.
    virtual int openSession(const std::string& name, const std::string& password, int mode) = 0;
    virtual bool saveSessionAs(const std::string& name) = 0;
    virtual void newSession() = 0;
    // Starts a macro from the macro directory; quiet: no message box, false when it could
    // not start. "[MACRO(" runs it as the Macro menu would (its own messages).
    virtual bool startMacro(const std::string& lowerName, bool quiet) = 0;
    virtual void writeProgramSettings() = 0;
    // Text in control notation to the line through the program's one sender.
    virtual void sendText(std::string_view text) = 0;
    // File transfers as the macro's SENDFILE( and RECEIVEFILE( start them.
    virtual void sendFiles(bool showProgress, const std::string& names) = 0;
    virtual void receiveFile(bool showProgress, const std::string& name) = 0;
    // The program's one-line status ("NO SESSION,NO MACRO,NOT CONNECTED" ...).
    virtual std::string statusText() const = 0;
    // Session and program settings by number, range-checked as the macro's own.
    virtual std::optional<int> sessionInt(int n) const = 0;
    virtual bool putSessionInt(int n, int value) = 0;
    virtual std::optional<std::string> sessionString(int n) const = 0;
    virtual bool putSessionString(int n, std::string_view text) = 0;
};

class MacroAccess {
public:
    virtual ~MacroAccess() = default;

    virtual bool running() const = 0;
    virtual std::string name() const = 0; // the running macro's file name
    // 0 when the running macro has no string variable of that (upper-case) name.
    virtual std::uint16_t stringWord(std::string_view name) const = 0;
    virtual std::string stringAt(std::uint16_t word) const = 0;
    virtual void setStringAt(std::uint16_t word, std::string_view text) = 0;
    virtual std::optional<std::int32_t> intVariable(std::string_view name) const = 0;
    virtual bool setIntVariable(std::string_view name, std::int32_t value) = 0;
    // A waiting keyword's result arrived: its result word, then the macro goes on.
    virtual void setResult(std::uint16_t word, std::int32_t value) = 0;
    virtual void resume() = 0;
};

} // namespace telvora::automation
