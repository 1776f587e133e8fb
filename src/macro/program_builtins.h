// The built-ins that drive the communications program: session and program settings by
// index, the global integers and strings, SAVEVARS and RESTOREVARS, SEND(, the connection
// and transfer states, the status line, the version texts and the reserved no-ops. The
// interpreter makes one when it is made; the main window gives it the program it acts on
// (setProgram); without one, settings read 0 or "" and sends do nothing.
#pragma once
#include "macro/builtins.h"
#include "macro/program_access.h"

#include <array>
#include <string>

namespace telvora::macro {

inline constexpr int kGlobalInts = 8;
inline constexpr int kGlobalStrings = 2;
inline constexpr const char* kProgramVersion = "Beta1.9";
// The system versions a macro is told: the last of the desktop these macros were written for.
inline constexpr const char* kWindowsVersion = "3.00,E";
inline constexpr const char* kDosVersion = "5.0";

class ProgramBuiltins {
public:
    explicit ProgramBuiltins(Interpreter& in);

    void setProgram(MacroProgram* program) { program_ = program; }
    MacroProgram* program() const { return program_; }
    // Where SAVEVARS writes (tests point it elsewhere); empty: the private default.
    void setVarSavePath(std::string path) { varSavePath_ = std::move(path); }
    std::string varSavePath() const;

    // Once per tick: a SEND( waiting for its output to leave goes on when it has.
    void tick();
    void macroEnded();

    // Program-wide, kept from one macro to the next and over CHAIN(.
    std::array<std::int32_t, kGlobalInts> globalInts{};
    std::array<std::string, kGlobalStrings> globalStrings;

private:
    void registerSettings(Builtins& b);
    void registerVariables(Builtins& b);
    void registerLine(Builtins& b);
    void registerTexts(Builtins& b);

    Interpreter& in_;
    MacroProgram* program_ = nullptr;
    std::string varSavePath_;
    bool sendWaiting_ = false;
};

} // namespace telvora::macro
