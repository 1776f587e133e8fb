// The program side of an automation engine for core tests: toggles, a session record
// with the macro's own range-checked settings by number, and a record of what the
// commands asked of the program.
#pragma once
#include "automation/automation_host.h"
#include "macro/session_index.h"

#include <string>
#include <vector>

namespace telvora::test {

// Commands that would change the program are only recorded: each adds a line to actions, while
// sendText appends to sent, so tests compare plain strings.
class FakeProgram : public automation::ServerHost {
public:
    base::Toggles toggles;
    std::string sessionName;
    session::SessionRecord record;
    macro::ProgramWideSettings wide;
    std::string sent;
    std::vector<std::string> actions;

    bool toggleOn(base::Toggle t) const override { return toggles.on(t); }
    bool toggleEnabled(base::Toggle t) const override { return toggles.enabled(t); }
    // Flips the toggle and records its enum number, so pressing the same toggle again undoes it.
    void pressToggle(base::Toggle t) override {
        toggles[t].on = !toggles[t].on;
        actions.push_back("press " + std::to_string(int(t)));
    }
    // Always idle, so no command is refused for a busy terminal.
    bool terminalIdle() const override { return true; }
    std::string sessionFileName() const override { return sessionName; }
    // Records the name but reports failure.
    bool openSessionFile(const std::string& name) override {
        actions.push_back("open file " + name);
        return false;
    }
    int openSession(const std::string& name, const std::string&, int mode) override {
        actions.push_back("open " + name + " " + std::to_string(mode));
        return 0;
    }
    bool saveSessionAs(const std::string& name) override {
        actions.push_back("save " + name);
        return true;
    }
    void newSession() override { actions.push_back("new"); }
    // Records the name as the engine passed it and returns false, so no macro ever starts here.
    bool startMacro(const std::string& name, bool quiet) override {
        actions.push_back(std::string(quiet ? "quiet " : "") + "macro " + name);
        return false;
    }
    void writeProgramSettings() override { actions.push_back("system"); }
    void sendText(std::string_view text) override { sent += text; }
    void sendFiles(bool show, const std::string& names) override {
        // show is printed as 0 or 1, giving entries such as "send 1 a.txt b.txt".
        actions.push_back("send " + std::to_string(show) + " " + names);
    }
    void receiveFile(bool show, const std::string& name) override {
        actions.push_back("receive " + std::to_string(show) + " " + name);
    }
    std::string statusText() const override { return "NO SESSION,NO MACRO,NOT CONNECTED"; }
    // These four accessors delegate to the macro's by-number session accessors over record and
    // wide, so items and pokes follow the same numbering and range checks as the macro builtins.
    std::optional<int> sessionInt(int n) const override {
        return macro::getSessionInt(record, wide, n);
    }
    bool putSessionInt(int n, int v) override { return macro::putSessionInt(record, wide, n, v); }
    std::optional<std::string> sessionString(int n) const override {
        return macro::getSessionStr(record, wide, n);
    }
    bool putSessionString(int n, std::string_view text) override {
        return macro::putSessionStr(record, wide, n, text);
    }
};

} // namespace telvora::test
