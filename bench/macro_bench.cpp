// macro_bench: instructions per second of the macro interpreter on loop-heavy macros
// (integer arithmetic, comparisons and jumps; string concatenation; the string built-ins
// LEN( MID( SEARCH( SUBST( UPPERCASE(; writing and reading back a file of lines), and the
// time of the same loops in Lua 5.4 (lua5.4) measured in the same run, with the ratio of
// the times.
// Both sides are timed in processor time (the best of several alternating runs).
// Usage: macro_bench [ITERATIONS]
#include "base/host.h"
#include "macro/compiler.h"
#include "macro/interpreter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace telvora;

class QuietHost : public base::Host {
public:
    base::Button messageBox(base::BoxKind, int id, const std::string& text) override {
        std::fprintf(stderr, "message %d: %s\n", id, text.c_str());
        return base::Button::Ok;
    }
    void statusMessage(const std::string&) override {}
    void beep() override {}
};

struct Workload {
    const char* name;
    std::string macro;
    std::string lua;
};

constexpr int kRepeats = 7; // the best of several runs: the machine may be shared

// Seconds the interpreter needs for the macro, and the instructions it executed.
double runMacroOnce(const std::string& source, std::uint64_t& instructions) {
    macro::CompileResult r = macro::compileMacro(source);
    if (!r.ok()) {
        std::fprintf(stderr, "compile error %d at line %d\n", r.error.code, r.error.line);
        std::exit(1);
    }
    QuietHost host;
    macro::Interpreter in(host);
    // processor time, as Lua's os.clock() measures it: the machine may be busy with others
    const std::clock_t t0 = std::clock();
    in.startCompiled(r.macro, "bench.tmc");
    // slices as the tick gives them: yield after 55 ms, then carry on
    while (in.running()) {
        auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(55);
        in.runSlice([&] { return std::chrono::steady_clock::now() >= sliceEnd; });
    }
    const std::clock_t t1 = std::clock();
    instructions = in.instructionsExecuted();
    return double(t1 - t0) / CLOCKS_PER_SEC;
}

// Seconds Lua 5.4 needs for the loop (timed inside Lua with os.clock), or -1.
double runLuaOnce(const std::string& body) {
    const std::string path = "/tmp/telvora_macro_bench.lua";
    {
        std::ofstream f(path);
        f << "local t0 = os.clock()\n" << body << "\nio.write(os.clock() - t0)\n";
    }
    std::FILE* p = ::popen(("lua5.4 " + path + " 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    double secs = -1;
    if (std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    ::pclose(p);
    std::remove(path.c_str());
    return secs;
}

} // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 2000000;
    const std::string count = std::to_string(n);
    const std::string quarter = std::to_string(n / 4);
    const std::string lines = std::to_string(n / 8);
    char dirTemplate[] = "/tmp/telvora_macro_bench.XXXXXX";
    const char* tmp = ::mkdtemp(dirTemplate);
    if (!tmp) return 1;
    const std::string file = std::string(tmp) + "/lines.txt";
    const Workload loads[] = {
        {"integer",
         "i = 0\r\ns = 0\r\nWHILE(i < " + count +
             ")\r\n  s = s + i * 3 % 7\r\n"
             "  IF((s > 1000000)) s = s - 1000000\r\n  i = i + 1\r\nWEND\r\nEND\r\n",
         "local i, s = 0, 0\nwhile i < " + count +
             " do\n  s = s + i * 3 % 7\n"
             "  if s > 1000000 then s = s - 1000000 end\n  i = i + 1\nend\n"},
        {"string",
         "i = 0\r\nWHILE(i < " + std::to_string(n / 4) +
             ")\r\n"
             "  a$ = \"abc\" + \"def\"\r\n  b$ = a$ + a$ + \"x\"\r\n  i = i + 1\r\nWEND\r\nEND\r\n",
         "local i, a, b = 0\nwhile i < " + std::to_string(n / 4) +
             " do\n"
             "  a = \"abc\" .. \"def\"\n  b = a .. a .. \"x\"\n  i = i + 1\nend\n"},
        {"strfunc",
         "i = 0\r\ns$ = \"the quick brown fox jumps over the lazy dog\"\r\nWHILE(i < " + quarter +
             ")\r\n"
             "  n = LEN(s$)\r\n  m$ = MID(s$, 5, 11)\r\n  k = SEARCH(\"o\", s$)\r\n"
             "  t$ = s$\r\n  r = SUBST(\"o\", t$, \"0\", 2)\r\n  u$ = UPPERCASE(m$)\r\n"
             "  i = i + 1\r\nWEND\r\nEND\r\n",
         "local i, s = 0, \"the quick brown fox jumps over the lazy dog\"\nwhile i < " + quarter +
             " do\n"
             "  local n = #s\n  local m = string.sub(s, 5, 15)\n"
             "  local _, k = string.gsub(s, \"o\", \"\")\n"
             "  local t, r = string.gsub(s, \"o\", \"0\", 2)\n  local u = string.upper(m)\n"
             "  i = i + 1\nend\n"},
        {"filelines",
         "h = FOPEN(4097, \"" + file + "\")\r\ni = 0\r\nWHILE(i < " + lines +
             ")\r\n  FWRITELN(h, \"a line of text to write and read\")\r\n  i = i + 1\r\n"
             "WEND\r\nFCLOSE(h)\r\nh = FOPEN(0, \"" +
             file +
             "\")\r\nn = 0\r\nl$ = FREADLN(h)\r\n"
             "WHILE(NULL(l$) == 0)\r\n  n = n + 1\r\n  l$ = FREADLN(h)\r\nWEND\r\n"
             "FCLOSE(h)\r\nEND\r\n",
         "local f = io.open(\"" + file + "\", \"wb\")\nlocal i = 0\nwhile i < " + lines +
             " do\n  f:write(\"a line of text to write and read\", \"\\r\\n\")\n  i = i + 1\n"
             "end\nf:close()\nf = io.open(\"" +
             file +
             "\", \"rb\")\nlocal n = 0\nlocal l = f:read(\"L\")\n"
             "while l do\n  n = n + 1\n  l = f:read(\"L\")\nend\nf:close()\n"},
    };
    for (const Workload& w : loads) {
        // alternate the two and keep the best time of each, so that both see the same load
        std::uint64_t instructions = 0;
        double macroSecs = 1e9, luaSecs = 1e9;
        for (int i = 0; i < kRepeats; ++i) {
            macroSecs = std::min(macroSecs, runMacroOnce(w.macro, instructions));
            const double lua = runLuaOnce(w.lua);
            luaSecs = lua < 0 ? -1 : std::min(luaSecs, lua);
        }
        std::printf("%-8s macro: %llu instructions in %.3f s = %.1f million instructions/s\n",
                    w.name, static_cast<unsigned long long>(instructions), macroSecs,
                    double(instructions) / macroSecs / 1e6);
        if (luaSecs > 0)
            std::printf("%-8s lua5.4: %.3f s; macro time / Lua time = %.2f (goal: at most 2)\n",
                        w.name, luaSecs, macroSecs / luaSecs);
        else
            std::printf("%-8s lua5.4: not available\n", w.name);
    }
    std::remove(file.c_str());
    ::rmdir(tmp);
    return 0;
}
