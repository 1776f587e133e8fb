// File transfers from a macro: SENDFILE(, RECEIVEFILE(, SENDASCII( and RECEIVEASCII(
// start one through the program's one transfer owner; XFER? (program_builtins.cpp) follows it.
// Refused while no session is started or a transfer runs.
#include "macro/interpreter.h"
#include "macro/program_builtins.h"
#include "session/session_limits.h"

#include <algorithm>

namespace telvora::macro {

namespace {

using R = StepResult;

} // namespace

// SENDFILE('s text: a directory up to its last separator, then names separated by
// blanks. RECEIVEFILE('s: one name, written into the download directory under its last
// part only, so a macro's text cannot place a received file elsewhere.
MacroTransfer TransferOfText(std::string_view text, bool send) {
    MacroTransfer t;
    t.send = send;
    std::string s(text);
    for (char& ch : s)
        if (ch == '\\') ch = '/';
    const std::size_t cut = s.rfind('/');
    std::string rest = cut == std::string::npos ? s : s.substr(cut + 1);
    if (!send) {
        if (!rest.empty() && rest != "." && rest != "..") t.names.push_back(rest);
        return t;
    }
    if (cut != std::string::npos) t.directory = cut == 0 ? "/" : s.substr(0, cut);
    std::size_t at = 0;
    while (at < rest.size()) {
        const std::size_t end = std::min(rest.find(' ', at), rest.size());
        if (end > at) t.names.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return t;
}

// SENDASCII( and RECEIVEASCII( move one file, so blanks belong to its name; a received
// one is kept to its last part as RECEIVEFILE('s is.
static MacroTransfer AsciiTransferOfText(std::string_view text, bool send) {
    MacroTransfer t = TransferOfText(text, false);
    t.send = send;
    t.ascii = true;
    if (!send || t.names.empty()) return t;
    const MacroTransfer whole = TransferOfText(text, true);
    t.directory = whole.directory;
    return t;
}

void ProgramBuiltins::registerTransfers(Builtins& b) {
    auto start = [this](BuiltinCall& c, MacroTransfer t) {
        if (!program_ || !program_->sessionStarted() || program_->transferRunning()) return R::Next;
        // A ZModem download names its own files: RECEIVEFILE('s name has no place there.
        if (!t.send && !t.ascii &&
            program_->sessionProtocol() == int(session::TransferProtocol::ZModem))
            return R::Next;
        t.showProgress = c.intArg(0) != 0;
        const bool started = !t.names.empty() && program_->startTransfer(t);
        if (started) {
            sawTransfer_ = true;
            resultUnread_ = false;
        }
        c.setResult(started ? 1 : 0);
        return R::Next;
    };
    auto set = [&b, start](Op op, MacroTransfer (*of)(std::string_view, bool), bool send) {
        b.set(op, [start, of, send](BuiltinCall& c) { return start(c, of(c.stringArg(1), send)); });
    };
    set(Op::SendFile, TransferOfText, true);
    set(Op::ReceiveFile, TransferOfText, false);
    set(Op::SendAscii, AsciiTransferOfText, true);
    set(Op::ReceiveAscii, AsciiTransferOfText, false);
}

} // namespace telvora::macro
