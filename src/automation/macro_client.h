// The automation engine and the macro interpreter: the seven client keywords as built-ins
// that suspend the macro until the engine completes them, the running macro's variables
// as the server's items, its string assignments as hot-link changes and its end as the
// end of its conversations.
#pragma once
#include "automation/automation_host.h"
#include "automation/engine.h"
#include "macro/interpreter.h"

namespace telvora::automation {

class InterpreterAccess : public MacroAccess {
public:
    explicit InterpreterAccess(macro::Interpreter& in) : in_(in) {}

    bool running() const override { return in_.running(); }
    std::string name() const override { return in_.currentName(); }
    std::uint16_t stringWord(std::string_view name) const override {
        return in_.stringVariableWord(name);
    }
    std::string stringAt(std::uint16_t word) const override { return in_.stringWord(word); }
    void setStringAt(std::uint16_t word, std::string_view text) override {
        in_.setStringWord(word, text);
    }
    std::optional<std::int32_t> intVariable(std::string_view name) const override;
    bool setIntVariable(std::string_view name, std::int32_t value) override {
        return in_.setIntVariable(name, value);
    }
    void setResult(std::uint16_t word, std::int32_t value) override {
        in_.setResultWord(word, value);
    }
    void resume() override { in_.resume(); }

private:
    macro::Interpreter& in_;
};

// Registers DDEINIT( ... DDETERM( and hooks the engine to the interpreter's string
// assignments (watched only while hot links exist) and to the end of every macro.
void connectInterpreter(macro::Interpreter& in, Engine& engine);

} // namespace telvora::automation
