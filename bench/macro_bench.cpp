// macro_bench: instructions per second of the macro interpreter on loop-heavy macros
// (integer arithmetic, comparisons and jumps; string concatenation), and the time of the
// same loops in Lua 5.4 (lua5.4) measured in the same run, with the ratio of the times.
// Both sides are timed in processor time (the best of several alternating runs).
// Usage: macro_bench [ITERATIONS]
#include "macro/compiler.h"
#include "macro/interpreter.h"
#include "shell/host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using namespace telvora;

class QuietHost : public shell::Host {
public:
    shell::Button messageBox(shell::BoxKind, int id, const std::string& text) override {
        std::fprintf(stderr, "message %d: %s\n", id, text.c_str());
        return shell::Button::Ok;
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
    return 0;
}
