// The macro compiler: source text (.tms) to a compiled macro, in one pass after a label
// pre-scan. compileMacro() works on text in memory; compileFile() is the driver that reads
// the source file and writes the compiled file beside it.
#pragma once
#include "macro/tmc_format.h"

#include <functional>
#include <string>
#include <string_view>

namespace telvora::macro {

// Limits of the compiler's work areas, in bytes.
inline constexpr std::size_t kMaxCodeWords = 8000;
inline constexpr std::size_t kMaxIntNameBytes = 2000;
inline constexpr std::size_t kMaxStringNameBytes = 2000;
inline constexpr std::size_t kMaxLabelBytes = 2000;
inline constexpr std::size_t kMaxConstantBytes = 21000;
inline constexpr int kMaxStringVariables = 78;
inline constexpr int kMaxAccumulatorDepth = 8;

// Compiler error codes; code n is described by string 1527 + n.
enum CompileErrorCode {
    ErrUnbalanced = 1,
    ErrNoExpression = 2,
    ErrSyntax = 3,
    ErrLabelNotFound = 4,
    ErrIntegerRequired = 5,
    ErrParameterCount = 6,
    ErrStringRequired = 7,
    ErrIntNotAssigned = 8,
    ErrStrNotAssigned = 9,
    ErrCancelled = 10,
    ErrLiteral = 11,
    ErrDialogDimension = 12,
    ErrDialogSyntax = 13,
    ErrOutOfMemory = 14,
    ErrMixedTypes = 15,
    ErrIfBrace = 16,
    ErrDoWithoutUntil = 17,
    ErrWhileWithoutWend = 18,
    ErrNoEnd = 19,
    ErrPromptWithoutPend = 20,
    ErrElseWithoutIf = 21,
    ErrUntilWithoutDo = 22,
    ErrWendWithoutWhile = 23,
    ErrBraceWithoutOpen = 24,
    ErrPendWithoutPrompt = 25,
    ErrDuplicateLabel = 26,
    ErrAssignInCondition = 27,
};
inline constexpr int kCompileErrorBase = 1527;

struct CompileOptions {
    bool debug = false; // every instruction carries the source offset of its line
    // Called after every statement with the current line; returning false cancels (error 10).
    std::function<bool(int line)> progress;
};

struct CompileError {
    int code = 0;         // 0 = none
    int line = 0;         // line number, from 1
    std::string lineText; // the text of that line, leading blanks skipped
};

struct CompileResult {
    CompiledMacro macro;
    CompileError error;
    bool ok() const { return error.code == 0; }
};

CompileResult compileMacro(std::string_view source, const CompileOptions& options = {});

// The message of a compiler error code.
std::string compileErrorText(int code);

// The compiled file's name: the source name with its extension replaced by "tmc".
std::string compiledFileName(const std::string& sourcePath);

struct CompileFileResult {
    int message = 0;   // 1500 cannot open, 1503 read error, 1504 cannot create, 1502 short write
    std::string extra; // the file name that goes with the message
    CompileError error;
    std::string outputPath;
    bool ok() const { return message == 0 && error.code == 0; }
};

// Reads the source, compiles it and, without errors, writes the compiled file. An older
// compiled file is left as it was after any failure.
CompileFileResult compileFile(const std::string& sourcePath, const CompileOptions& options = {});

} // namespace telvora::macro
