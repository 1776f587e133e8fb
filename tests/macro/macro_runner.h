// Runs macro source in an interpreter for tests: compiled in memory, or written to a .tmc
// file and loaded from it, with or without debug words. PRINT( and SHOW( are registered
// as test built-ins that record their argument, so a test sees what a macro computed.
#pragma once
#include "macro/compiler.h"
#include "macro/interpreter.h"
#include "support/fake_host.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telvora::test {

enum class Via { Memory, File, MemoryDebug, FileDebug };

inline std::string viaName(const testing::TestParamInfo<Via>& i) {
    const char* names[] = {"Memory", "File", "MemoryDebug", "FileDebug"};
    return names[int(i.param)];
}

// A fresh directory under the build tree for one test.
inline std::filesystem::path testDir(const std::string& name) {
    auto dir = std::filesystem::path(TELVORA_BINARY_DIR) / "test-home" / "macro" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class MacroRunner {
public:
    explicit MacroRunner(Via via = Via::Memory) : via_(via), interp_(host_, hooks()) {
        using macro::BuiltinCall;
        using macro::Op;
        using macro::StepResult;
        interp_.builtins().set(Op::Print, [this](BuiltinCall& c) {
            out.emplace_back(c.stringArg(0));
            return StepResult::Next;
        });
        interp_.builtins().set(Op::Show, [this](BuiltinCall& c) {
            out.push_back(std::to_string(c.intArg(0)));
            return StepResult::Next;
        });
    }

    bool debug() const { return via_ == Via::MemoryDebug || via_ == Via::FileDebug; }

    // Compiles and starts the source; false (with a test failure) on a compile error.
    bool start(const std::string& source, const std::string& name = "test.tmc") {
        macro::CompileOptions options;
        options.debug = debug();
        macro::CompileResult r = macro::compileMacro(source, options);
        EXPECT_EQ(r.error.code, 0) << "line " << r.error.line << ": " << r.error.lineText;
        if (!r.ok()) return false;
        if (via_ == Via::Memory || via_ == Via::MemoryDebug)
            return interp_.startCompiled(r.macro, name);
        std::filesystem::path dir =
            testDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        EXPECT_EQ(macro::writeTmcFile((dir / name).string(), r.macro), macro::WriteError::None);
        return interp_.start(name, dir.string());
    }

    // Runs slices until the macro ends or stops executing (waits), at most `slices`.
    void run(int slices = 1000) {
        for (int i = 0; i < slices && interp_.executing(); ++i)
            interp_.runSlice(nullptr);
    }

    // Start and run to the end; the recorded output joined by spaces.
    std::string result(const std::string& source) {
        out.clear();
        if (!start(source)) return "<compile error>";
        run();
        std::string s;
        for (const auto& o : out)
            s += (s.empty() ? "" : " ") + o;
        return s;
    }

    std::vector<int> messages() const {
        std::vector<int> ids;
        for (const auto& b : host_.boxes)
            ids.push_back(b.textId);
        return ids;
    }

    macro::Interpreter& interp() { return interp_; }
    FakeHost& host() { return host_; }
    std::vector<std::string> out;
    int ended = 0;
    std::vector<std::uint32_t> lines;

private:
    macro::MacroHooks hooks() {
        macro::MacroHooks h;
        h.ended = [this] { ++ended; };
        h.showSourceLine = [this](std::uint32_t off) { lines.push_back(off); };
        return h;
    }

    Via via_;
    FakeHost host_;
    macro::Interpreter interp_;
};

} // namespace telvora::test
