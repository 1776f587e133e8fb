// Boxes and dialogs from a macro: ALERT(, ALERTCANCEL(, INPUTDLG(, SAVEASDLG( and
// FILEOPENDLG(. The program shows each without a nested event loop; the instruction runs
// again (Retry) until the answer is in, and an answer that comes after its macro ended is
// dropped. A halt asked for meanwhile stops the macro before the next instruction.
#include "base/message_ids.h"
#include "macro/interpreter.h"
#include "macro/program_builtins.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace telvora::macro {

namespace {

using R = StepResult;
constexpr std::size_t kResultText = 255;

// SAVEASDLG( proves the chosen name takes a file: a new one is made and removed again, an
// existing one (the user agreed to replace it) must open for writing. Links are not
// followed and nothing is truncated.
bool canCreate(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return true;
    }
    if (errno != EEXIST) return false;
    fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string_view cut(const std::string& s) {
    return std::string_view(s).substr(0, kResultText);
}

} // namespace

void ProgramBuiltins::registerDialogs(Builtins& b) {
    // Each answer callback carries the macro it was asked for.
    auto button = [this] {
        return [this, serial = macroSerial_](int pressed) {
            if (!pending_ || pending_->macro != serial || pending_->answered) return;
            pending_->answered = true;
            pending_->button = pressed;
            in_.resume();
        };
    };
    auto text = [this] {
        return [this, serial = macroSerial_](std::optional<std::string> chosen) {
            if (!pending_ || pending_->macro != serial || pending_->answered) return;
            pending_->answered = true;
            pending_->text = std::move(chosen);
            in_.resume();
        };
    };
    auto box = [this, button](BuiltinCall& c, bool withCancel) {
        if (!program_) return R::Next;
        R wait;
        auto a =
            answerFor(c, wait, [&] { program_->askBox(c.stringArg(0), withCancel, button()); });
        if (!a) return wait;
        c.setResult(a->button == 2 ? 2 : 1);
        return R::Next;
    };
    b.set(Op::Alert, [box](BuiltinCall& c) { return box(c, false); });
    b.set(Op::AlertCancel, [box](BuiltinCall& c) { return box(c, true); });
    b.set(Op::InputDlg, [this, text](BuiltinCall& c) {
        if (!program_) return R::Next;
        R wait;
        auto a =
            answerFor(c, wait, [&] { program_->askInput(c.stringArg(1), c.stringArg(0), text()); });
        if (!a) return wait;
        if (a->text) c.setStringArg(0, cut(*a->text));
        c.setResult(a->text ? 1 : 0);
        return R::Next;
    });
    b.set(Op::SaveAsDlg, [this, text](BuiltinCall& c) {
        if (!program_) return R::Next;
        auto ask = [&] { program_->askSaveAs(c.stringArg(0), c.stringArg(1), text()); };
        R wait;
        auto a = answerFor(c, wait, ask);
        while (a && a->text && !canCreate(*a->text)) {
            in_.message(base::msg::CannotCreateFile, *a->text);
            a = answerFor(c, wait, ask); // the dialog comes back, as if it had stayed open
        }
        if (!a) return wait;
        if (a->text) c.setStringArg(1, cut(*a->text));
        c.setResult(a->text ? 1 : 0);
        return R::Next;
    });
    b.set(Op::FileOpenDlg, [this, text](BuiltinCall& c) {
        if (!program_) return R::Next;
        R wait;
        auto a = answerFor(c, wait,
                           [&] { program_->askOpenFile(c.stringArg(0), c.stringArg(1), text()); });
        if (!a) return wait;
        if (a->text) c.setStringArg(2, cut(*a->text));
        c.setResult(a->text ? 1 : 0);
        return R::Next;
    });
}

} // namespace telvora::macro
