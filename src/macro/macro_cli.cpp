/*
 * Command-line entry for compiling a macro source file or disassembling a compiled one.
 * runMacroCli() accepts exactly one command flag and one file, with --debug only beside --compile,
 * and hands off to the matching command. Results go to out and diagnostics to err; the return
 * value is 2 for a usage error, 1 for a failed command and 0 for success.
 */
#include "macro/macro_cli.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "macro/compiler.h"
#include "macro/disassembler.h"

namespace telvora::macro {

namespace {

constexpr const char* kUsage = "usage: telvora --compile FILE.tms [--debug]\n"
                               "       telvora --disassemble FILE.tmc\n";

// The message text comes from the string table, passed through lineBreaks(), and is followed by
// the extra text, such as a path.
void fileMessage(std::ostream& err, int id, const std::string& extra) {
    err << base::lineBreaks(base::str(id)) << extra << "\n";
}

int compileCommand(const std::string& path, bool debug, std::ostream& out, std::ostream& err) {
    CompileOptions options;
    options.debug = debug;
    CompileFileResult r = compileFile(path, options);
    // A compile error is reported before any file message, as path:line with its code and text,
    // then the offending source line indented.
    if (r.error.code) {
        err << path << ":" << r.error.line << ": error " << r.error.code << ": "
            << compileErrorText(r.error.code) << "\n"
            << "    " << r.error.lineText << "\n";
        return 1;
    }
    if (r.message) {
        fileMessage(err, r.message, r.extra);
        return 1;
    }
    out << "Compile Complete: " << r.outputPath << "\n";
    return 0;
}

int disassembleCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes)) {
        fileMessage(err, base::msg::CannotOpenFile, path);
        return 1;
    }
    CompiledMacro m;
    // Each decode failure prints its own message with the path and returns 1.
    switch (decodeTmc(bytes, m)) {
    case TmcError::WrongVersion: fileMessage(err, 1589, path); return 1;
    case TmcError::TooShort: fileMessage(err, base::msg::ReadError, path); return 1;
    case TmcError::None: break;
    }
    out << disassemble(m);
    return 0;
}

} // namespace

// True if a command flag appears anywhere; whether the rest of the arguments are valid is left to
// runMacroCli().
bool isMacroCliCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--compile" || a == "--disassemble") return true;
    return false;
}

int runMacroCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string command, file;
    bool debug = false;
    for (const std::string& a : args) {
        if (a == "--compile" || a == "--disassemble") {
            // A second command flag is a usage error; the comma expression writes the usage text,
            // then returns 2.
            if (!command.empty()) return err << kUsage, 2;
            command = a;
        } else if (a == "--debug") {
            debug = true;
        } else if (file.empty()) {
            file = a;
        } else {
            return err << kUsage, 2;
        }
    }
    if (command.empty() || file.empty() || (debug && command != "--compile"))
        return err << kUsage, 2;
    if (command == "--compile") return compileCommand(file, debug, out, err);
    return disassembleCommand(file, out, err);
}

} // namespace telvora::macro
