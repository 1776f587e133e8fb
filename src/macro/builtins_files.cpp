// File built-ins on handles: FOPEN( FCLOSE( FREAD( FREADLN( FWRITE( FWRITELN( FSEEK(
// FILESIZE( FILETIME(. A handle is one this macro opened (MacroFiles); any other number
// gives the failure result and touches nothing.
#include "macro/core_builtins.h"
#include "macro/interpreter.h"
#include "macro/macro_files.h"
#include "macro/macro_paths.h"

#include <limits>
#include <unistd.h>

namespace telvora::macro {

namespace {

using R = StepResult;

constexpr int kStyleDelete = 0x0200;
constexpr int kStyleParse = 0x0100;
constexpr int kStyleExist = 0x4000;

std::size_t byteCount(std::int32_t n) {
    return n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), 255);
}

std::int32_t to32(std::int64_t v) {
    return v < 0 || v > std::numeric_limits<std::int32_t>::max() ? -1 : std::int32_t(v);
}

// FOPEN(style, name$): a handle, or -1. The name is taken from the macro directory when it
// has no directory part. "Exist", "parse" and "delete" styles open nothing and give 0.
std::int32_t openFile(CoreBuiltins& core, std::int32_t style, std::string_view name) {
    const std::string path = macroDirPath(name, core.interpreter().chainDirectory());
    if (path.empty()) return -1;
    if (style & kStyleParse) return 0;
    if (style & kStyleDelete) return ::unlink(path.c_str()) == 0 ? 0 : -1;
    if (style & kStyleExist) return ::access(path.c_str(), F_OK) == 0 ? 0 : -1;
    return core.files().open(path, style);
}

} // namespace

void registerFileBuiltins(Builtins& b, CoreBuiltins& core) {
    MacroFiles& files = core.files();
    b.set(Op::FOpen, [&core](BuiltinCall& c) {
        c.setResult(openFile(core, c.intArg(0), c.stringArg(1)));
        return R::Next;
    });
    b.set(Op::FClose, [&files](BuiltinCall& c) {
        files.close(c.intArg(0));
        return R::Next;
    });
    b.set(Op::FRead, [&files](BuiltinCall& c) {
        TextBuffer out;
        MacroFile* f = files.find(c.intArg(0));
        if (f && !f->read(byteCount(c.intArg(1)), out)) out.resize(0);
        c.setResult(out.view());
        return R::Next;
    });
    b.set(Op::FReadLn, [&files](BuiltinCall& c) {
        TextBuffer out;
        MacroFile* f = files.find(c.intArg(0));
        if (f && !f->readLine(out)) out.resize(0);
        c.setResult(out.view());
        return R::Next;
    });
    b.set(Op::FWrite, [&files](BuiltinCall& c) {
        MacroFile* f = files.find(c.intArg(0));
        const std::string_view text = c.stringArg(2);
        c.setResult(f ? f->write(text.substr(0, std::min(byteCount(c.intArg(1)), text.size())))
                      : -1);
        return R::Next;
    });
    b.set(Op::FWriteLn, [&files](BuiltinCall& c) {
        MacroFile* f = files.find(c.intArg(0));
        c.setResult(f ? f->write(c.stringArg(1), "\r\n") : -1);
        return R::Next;
    });
    b.set(Op::FSeek, [&files](BuiltinCall& c) {
        MacroFile* f = files.find(c.intArg(0));
        c.setResult(f ? to32(f->seek(c.intArg(1), c.intArg(2))) : -1);
        return R::Next;
    });
    b.set(Op::FileSize, [&files](BuiltinCall& c) {
        MacroFile* f = files.find(c.intArg(0));
        c.setResult(f ? to32(f->size()) : -1);
        return R::Next;
    });
    b.set(Op::FileTime, [&files](BuiltinCall& c) {
        MacroFile* f = files.find(c.intArg(0));
        const std::int64_t t = f ? f->modified() : -1;
        c.setResult(t < 0 ? -1 : dosFileTime(std::time_t(t)));
        return R::Next;
    });
}

} // namespace telvora::macro
