// Stands for the terminal as the owner of a program's received stream in core tests: keeps
// what it is given, and (when given the program) takes bytes only in state 10, as the
// terminal does.
#pragma once
#include "comm/line.h"
#include "shell/program.h"

#include <string>

namespace telvora::test {

struct ScreenStandIn : comm::LineOwner {
    shell::Program* program = nullptr;
    std::string text;
    std::size_t take(std::span<const std::uint8_t> b) override {
        text.append(b.begin(), b.end());
        return b.size();
    }
    bool acceptsBytes() const override {
        return !program || program->activity().state == shell::state::Terminal;
    }
};

} // namespace telvora::test
