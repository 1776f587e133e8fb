// The compiler's state and routines, shared by compiler.cpp (statements, labels, driver)
// and compiler_expr.cpp (expressions, names, constants). Internal to the compiler.
#pragma once
#include "macro/compiler.h"
#include "macro/lexer.h"
#include "macro/opcodes.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace telvora::macro::detail {

// An operand word and what the compiler knows of it.
struct Value {
    std::uint16_t word = 0;
    bool isString = false;
    bool assignment = false; // an assignment statement: there is no value
};

class Compiler {
public:
    Compiler(std::string_view source, const CompileOptions& options);
    CompileResult run();

private:
    // statements (compiler.cpp)
    void scanLabels();
    void statementList();
    void statement();
    void simpleStatement();
    void ifStatement();
    void body(int openerLine, std::size_t debugWordAt = SIZE_MAX);
    void doStatement();
    void whileStatement();
    void promptStatement();
    void jumpStatement();
    void labelStatement();
    void dialogStatement(); // compiler_dialog.cpp
    std::uint16_t dialogVariable(const std::string& name, bool isString);
    Value condition();
    void resolveLabels();
    CompiledMacro output() const;

    // expressions (compiler_expr.cpp)
    Value relational(bool allowAssign);
    Value sum();
    Value term();
    Value factor();
    Value operand();
    Value call(int keyword);
    std::vector<std::uint16_t> arguments(int keyword);
    Value intName();
    Value stringName();
    Value intConstant(std::int32_t v);
    Value stringConstant(const std::string& s);

    // emitter and helpers
    void advance();
    bool failed() const { return error_.code != 0; }
    void fail(int code, int line = 0);
    std::size_t emit(std::initializer_list<std::uint16_t> words);
    std::size_t emitWords(std::span<const std::uint16_t> words);
    std::uint16_t newTemp(bool isString);
    void release(const Value& v);
    void patchLastDebugWord(std::uint32_t offset);

    std::string_view source_;
    CompileOptions options_;
    Lexer lex_;
    Token tok_;
    CompileError error_;
    std::vector<std::uint16_t> code_;
    std::vector<std::uint8_t> constants_;
    std::vector<std::uint8_t> dialogs_; // the dialog template area
    std::vector<std::string> intNames_;
    std::size_t intNameBytes_ = 0;
    std::vector<std::string> strNames_;
    std::size_t strNameBytes_ = 0;
    struct Label {
        std::string name; // with its colon
        std::uint16_t address = 0;
        bool reached = false; // the statement compiler has passed it (it stands before END)
    };
    std::vector<Label> labels_;
    std::size_t labelBytes_ = 0;
    struct Fixup {
        std::size_t position; // the operand word of a GOTO or GOSUB
        std::size_t label;
        int line;
    };
    std::vector<Fixup> fixups_;
    std::array<int, 2> tempCounter_{}; // [0] integer, [1] string
    std::array<std::array<bool, 3>, 2> tempLive_{};
    std::array<int, 2> accumulatorDepth_{};
    std::optional<std::uint32_t> debugOffset_; // replaces the line offset in debug words
};

} // namespace telvora::macro::detail
