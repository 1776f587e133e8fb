// A scripted Host for tests: answers message boxes from a queue (default: the first
// button of the kind) and records every box, status message and beep.
#pragma once
#include "base/host.h"

#include <deque>
#include <string>
#include <vector>

namespace telvora::test {

class FakeHost : public base::Host {
public:
    struct Box {
        base::BoxKind kind;
        int textId;
        std::string text;
    };
    std::deque<base::Button> answers;
    std::vector<Box> boxes;
    std::vector<std::string> statuses;
    int beeps = 0;
    int repaints = 0;

    base::Button messageBox(base::BoxKind kind, int textId, const std::string& text) override {
        boxes.push_back({kind, textId, text});
        if (!answers.empty()) {
            auto b = answers.front();
            answers.pop_front();
            return b;
        }
        return kind == base::BoxKind::Ok ? base::Button::Ok : base::Button::Yes;
    }
    void statusMessage(const std::string& text) override { statuses.push_back(text); }
    void beep() override { ++beeps; }
    void screenChanged() override { ++repaints; }
};

} // namespace telvora::test
