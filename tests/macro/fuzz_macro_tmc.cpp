// libFuzzer target: any bytes as a compiled macro file, through the decoder, the
// disassembler, the loader and a bounded run of the interpreter with prompt events.
#include "macro/disassembler.h"
#include "macro/interpreter.h"

#include <vector>

namespace {

class NullHost : public telvora::base::Host {
public:
    telvora::base::Button messageBox(telvora::base::BoxKind, int, const std::string&) override {
        return telvora::base::Button::Ok;
    }
    void statusMessage(const std::string&) override {}
    void beep() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::macro;
    const std::vector<std::uint8_t> bytes(data, data + size);
    CompiledMacro m;
    if (decodeTmc(bytes, m) != TmcError::None) return 0;
    (void)disassemble(m);
    NullHost host;
    Interpreter in(host);
    in.setMacroDirectory("/nonexistent-telvora-fuzz");
    // fuzzed names must never create, change or remove files or change the directory
    for (Op op : {Op::FOpen, Op::DeleteFile, Op::Rename, Op::CopyFile, Op::SetFileAttr, Op::MkDir,
                  Op::RmDir, Op::ChgDir, Op::FileFind, Op::ClipToFile, Op::FileToClip})
        in.builtins().set(op, nullptr);
    in.builtins().set(Op::Print, [](BuiltinCall& c) {
        (void)c.stringArg(0);
        return StepResult::Next;
    });
    in.builtins().set(Op::Len, [](BuiltinCall& c) {
        c.setResult(std::int32_t(c.stringArg(0).size()));
        return StepResult::Next;
    });
    if (!in.startCompiled(m, "fuzz.tmc")) return 0;
    for (int slice = 0; slice < 32 && in.running(); ++slice) {
        in.onTick();
        in.onReceivedByte(std::uint8_t('a' + slice % 26));
        if (slice == 8) in.onKeyTyped('y');
        if (slice == 16) in.onCarrierLost();
        if (!in.executing()) in.resume();
        in.runSlice([] { return true; });
    }
    in.stop();
    return 0;
}
