// A program without windows for the program-driving built-ins: the record, settings, a
// port that takes what it is given (or holds it while the peer sends XOFF), the bytes a
// macro holds from the line, and boxes and dialogs the test answers when it wants.
#pragma once
#include "macro/program_builtins.h"
#include "macro_runner.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace telvora::test {

struct FakeProgram : macro::MacroProgram {
    session::SessionRecord record;
    macro::ProgramWideSettings settings;
    bool started = true;
    std::string sent;
    std::size_t waiting = 0;
    bool held = false; // the peer holds XOFF: nothing drains
    std::string status;
    std::deque<char> line; // received bytes a macro reads while it holds the stream
    bool holding = false;
    std::function<void(int)> boxAnswer;
    TextAnswer textAnswer;
    std::string asked; // the text of the last box or the prompt of the last dialog

    session::SessionRecord& sessionRecord() override { return record; }
    macro::ProgramWideSettings& programSettings() override { return settings; }
    bool sessionStarted() const override { return started; }
    bool terminalIdle() const override { return true; }
    // The other end: answers what the macro sends by adding to `line`.
    std::function<void(std::string_view)> peer;
    void send(std::span<const std::uint8_t> b) override {
        sent.append(b.begin(), b.end());
        if (held) waiting += b.size();
        if (peer) peer(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    std::size_t outputWaiting() const override { return waiting; }
    int connectionStatus() const override { return started ? 2 : 3; }
    bool transferRunning() const override { return false; }
    void setStatusLine(std::string_view t) override { status = t; }
    std::string statusLine() const override { return status; }

    void holdReceived(bool on) override { holding = on; }
    std::string readHeld(std::size_t max) override {
        std::string out;
        while (out.size() < max && !line.empty()) {
            out += line.front();
            line.pop_front();
        }
        return out;
    }
    bool lineOpen() const override { return true; }
    void flushLine() override { line.clear(); }
    void askBox(std::string_view text, bool, std::function<void(int)> done) override {
        asked = text;
        boxAnswer = std::move(done);
    }
    void askInput(std::string_view prompt, std::string_view, TextAnswer done) override {
        asked = prompt;
        textAnswer = std::move(done);
    }
    void askSaveAs(std::string_view title, std::string_view, TextAnswer done) override {
        asked = title;
        textAnswer = std::move(done);
    }
};

struct ProgramRunner : MacroRunner {
    FakeProgram program;
    ProgramRunner() { interp().program().setProgram(&program); }
};

} // namespace telvora::test
