// The interpreter's life cycle: loading into the image, start and stop, the tick, the
// events that feed the prompt, the attention wait and the debugger's controls.
#include "macro/interpreter.h"
#include "macro/core_builtins.h"
#include "macro/interpreter_strings.h"
#include "macro/program_builtins.h"

#include "base/message_ids.h"
#include "base/string_table.h"
#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>

namespace telvora::macro {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// dir/name, or the entry of dir whose name differs from it only in case.
std::string findFile(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir + "/" + platform::findInDirectory(dir, name).value_or(name);
}

std::size_t imageBytes(const CompiledMacro& m) {
    return 2 * m.code.size() + 4 * std::size_t(m.intSlotCount) + m.stringNames.size() +
           m.intNames.size() + m.constants.size() + m.stringStoreSize + 2816;
}

} // namespace

Interpreter::Interpreter(base::Host& host, MacroHooks hooks)
    : host_(host), hooks_(std::move(hooks)), core_(std::make_unique<CoreBuiltins>(*this)),
      vals_(0x10000, 0) {
    program_ = std::make_unique<ProgramBuiltins>(*this);
}

Interpreter::~Interpreter() = default;

void Interpreter::message(int id, const std::string& extra) {
    host_.messageBox(base::BoxKind::Ok, id, base::lineBreaks(base::composeMessage(id, extra)));
}

bool Interpreter::start(const std::string& name, const std::string& dir) {
    if (running_) {
        if (lower(name) != lower(name_)) message(4049);
        return false;
    }
    name_ = name;
    dir_ = dir;
    running_ = true;
    if (!loadFile(dir, name, 0)) {
        running_ = false; // the toggle goes back off without the end-of-macro actions
        return false;
    }
    if (hooks_.started) hooks_.started();
    return true;
}

bool Interpreter::startCompiled(const CompiledMacro& macro, const std::string& name) {
    if (running_) {
        if (lower(name) != lower(name_)) message(4049);
        return false;
    }
    name_ = name;
    running_ = true;
    if (!install(macro, name, 0)) {
        running_ = false;
        return false;
    }
    if (hooks_.started) hooks_.started();
    return true;
}

bool Interpreter::loadFile(const std::string& dir, const std::string& name, int chainMode) {
    const std::string path = findFile(dir, name);
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes)) {
        message(base::msg::CannotOpenFile, path);
        name_.clear();
        return false;
    }
    CompiledMacro m;
    switch (decodeTmc(bytes, m)) {
    case TmcError::WrongVersion: message(1589, path); return false;
    case TmcError::TooShort: message(base::msg::ReadError, path); return false;
    case TmcError::None: break;
    }
    return install(m, path, chainMode);
}

// Chain modes: 0 a fresh start, 1 CHAIN(, 2 CHAINRETURN (the subroutine stack survives).
bool Interpreter::install(const CompiledMacro& m, const std::string& path, int chainMode) {
    if (imageBytes(m) > kMaxImageBytes) {
        message(1526, path);
        return false;
    }
    CodeMap map;
    if (!checkCode(m, map)) {
        message(4050, path);
        return false;
    }
    map_ = std::move(map);
    debugWords_ = m.debug;
    debugMode_ = m.debug ? 1 : 0;
    code_ = m.code;
    code_.push_back(kEndSentinel);
    std::fill(vals_.begin(), vals_.end(), 0);
    for (std::uint16_t off : map_.intConstants) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | m.constants[off + std::size_t(b)];
        vals_[0x8000 + off] = std::int32_t(v);
    }
    store_.assign(m.stringStoreSize, 0);
    intSlotCount_ = m.intSlotCount;
    pool_.assign(m.constants.begin(), m.constants.end());
    pool_.push_back(0);
    dialogs_ = m.dialogs;
    stringLength_.assign(0x10000, 0);
    for (std::uint16_t off : map_.stringConstants)
        stringLength_[0x8000 + off] = std::uint8_t(::strnlen(pool_.data() + off, kStringCell - 1));
    scratch_.assign(kStringCell * (3 + kAccumulatorCells), 0);
    intNames_ = intNameList(m);
    stringNames_ = stringNameList(m);
    intTop_ = strTop_ = -1;
    if (chainMode == 0) sp_ = 0;
    ip_ = 0;
    skipDebugWord_ = false;
    lastShownOffset_ = UINT32_MAX;
    polls_.reset();
    runFlag_ = true;
    return true;
}

// While a slice runs (a built-in, a hook or a modal loop inside one calls this) the stop
// waits until the current instruction has returned.
void Interpreter::stop() {
    if (!running_) return;
    if (busy_) {
        stopPending_ = true;
        runFlag_ = false;
        return;
    }
    finishStop();
}

// The end of the macro: everything the interpreter holds goes; the host does the rest.
void Interpreter::finishStop() {
    if (debugMode_ == 2 && hooks_.closeDebugger) hooks_.closeDebugger();
    running_ = runFlag_ = false;
    haltRequest_ = stopPending_ = false;
    debugMode_ = 0;
    code_.clear();
    store_.clear();
    pool_.clear();
    intNames_.clear();
    stringNames_.clear();
    prompt_.reset();
    attention_ = 0;
    sp_ = 0;
    core_->macroEnded(); // its files, searches and copies in progress
    program_->macroEnded();
    dialogs_.clear();
    for (auto& listener : endListeners_)
        listener();
    if (hooks_.ended) hooks_.ended();
}

// A string variable's cell starts every 256 bytes of the store; whatever was read into
// it, its last byte ends it.
void Interpreter::afterStoreRestored() {
    for (std::size_t off = 0; off + kStringCell <= store_.size(); off += kStringCell) {
        store_[off + kStringCell - 1] = 0;
        const std::size_t w = off + 3;
        if (w < 0x8000)
            stringLength_[w] = std::uint8_t(::strnlen(store_.data() + off, kStringCell - 1));
    }
}

void Interpreter::resume() {
    if (running_ && !stopPending_ && !haltRequest_) runFlag_ = true;
}

void Interpreter::onTick() {
    core_->tick();
    program_->tick();
    prompt_.tick();
    if (attention_ != 2) return;
    if (host_.isActive()) {
        attention_ = 0;
        resume();
    } else if (++attentionTicks_ % 9 == 0) {
        host_.flashCaption();
    }
}

bool Interpreter::ensureAttention() {
    if (host_.isActive()) return true;
    if (hooks_.requestAttention) {
        runFlag_ = false;
        hooks_.requestAttention();
        return false;
    }
    host_.beep();
    attention_ = 2;
    attentionTicks_ = 0;
    return false;
}

void Interpreter::onReceivedByte(std::uint8_t c, bool matchable) {
    if (running_) prompt_.received(c, matchable);
}

bool Interpreter::onKeyTyped(std::uint8_t c) {
    return running_ && prompt_.keyTyped(c);
}

void Interpreter::onCarrierLost() {
    if (running_) prompt_.carrierLost();
}

// A fresh window has shown nothing yet: the next debug word is shown whatever line the
// last window showed (a STEP inside a loop opens it on the same line every pass).
void Interpreter::openDebugger() {
    if (!running_ || !debugWords_) return;
    debugMode_ = 2;
    lastShownOffset_ = UINT32_MAX;
}

// Run: the macro goes on at full speed; nothing shown or asked for in the window that
// closes holds the next one back.
void Interpreter::closeDebugger() {
    if (debugMode_ == 2) debugMode_ = 1;
    lineDisplayed_ = stepRequested_ = false;
}

void Interpreter::requestStep() {
    stepRequested_ = true;
}

// From a modal loop inside an instruction the halt waits until the instruction returns.
void Interpreter::requestHalt() {
    if (!running_) return;
    if (busy_) {
        haltRequest_ = true;
        runFlag_ = false;
        return;
    }
    finishStop();
}

std::int32_t Interpreter::intVariable(const std::string& name) const {
    for (std::size_t i = 0; i < intNames_.size(); ++i)
        if (intNames_[i] == name) return vals_[3 + i];
    return 0;
}

std::string Interpreter::stringVariable(const std::string& name) const {
    for (const StringName& s : stringNames_)
        if (s.name == name && std::size_t(s.word - 3) + kStringCell <= store_.size())
            return std::string(stringOperand(s.word));
    return {};
}

std::int32_t Interpreter::intWord(std::uint16_t w) const {
    return running_ && w >= 3 && w < intSlotCount_ && w < 0x8000 ? vals_[w] : 0;
}

void Interpreter::setIntWord(std::uint16_t w, std::int32_t v) {
    if (running_ && w >= 3 && w < intSlotCount_ && w < 0x8000) vals_[w] = v;
}

// A string variable's word is 3 + 256 k inside the store.
static bool isStringCell(std::uint16_t w, std::size_t storeSize) {
    return w >= 3 && w < 0x8000 && (w - 3) % kStringCell == 0 &&
           std::size_t(w - 3) + kStringCell <= storeSize;
}

std::string Interpreter::stringWord(std::uint16_t w) const {
    return running_ && isStringCell(w, store_.size()) ? std::string(stringOperand(w))
                                                      : std::string();
}

void Interpreter::setStringWord(std::uint16_t w, std::string_view s) {
    if (running_ && isStringCell(w, store_.size())) setStringOperand(w, s);
}

std::span<const std::uint8_t> Interpreter::constantPool() const {
    if (pool_.empty()) return {};
    return {reinterpret_cast<const std::uint8_t*>(pool_.data()), pool_.size() - 1};
}

std::uint16_t Interpreter::stringVariableWord(std::string_view name) const {
    for (const StringName& s : stringNames_)
        if (s.name == name && isStringCell(s.word, store_.size())) return s.word;
    return 0;
}

bool Interpreter::hasIntVariable(std::string_view name) const {
    return std::find(intNames_.begin(), intNames_.end(), name) != intNames_.end();
}

bool Interpreter::setIntVariable(std::string_view name, std::int32_t v) {
    for (std::size_t i = 0; i < intNames_.size(); ++i)
        if (intNames_[i] == name && 3 + i < vals_.size()) {
            vals_[3 + i] = v;
            return true;
        }
    return false;
}

void Interpreter::setResultWord(std::uint16_t word, std::int32_t v) {
    if (running_ && word < 0x8000 && word < vals_.size()) vals_[word] = v;
}

std::int32_t BuiltinCall::intArg(int i) const {
    return in_.intOperand(operands_[i]);
}

std::string_view BuiltinCall::stringArg(int i) const {
    return in_.stringOperand(operands_[i]);
}

std::uint16_t BuiltinCall::resultWord() const {
    return operands_[kOpTable[opcode_].signature.size() - 1];
}

void BuiltinCall::setResult(std::int32_t v) {
    if (kOpTable[opcode_].form == Form::IntValue) in_.setIntOperand(resultWord(), v);
}

void BuiltinCall::setResult(std::string_view s) {
    if (kOpTable[opcode_].form == Form::StrValue) in_.setStringOperand(resultWord(), s);
}

void BuiltinCall::setIntArg(int i, std::int32_t v) {
    const std::uint16_t w = operands_[i];
    if (!(w & 0x8000) && kOpTable[opcode_].signature[std::size_t(i)] == 'i')
        in_.setIntOperand(w, v);
}

void BuiltinCall::setStringArg(int i, std::string_view s) {
    const std::uint16_t w = operands_[i];
    if (!(w & 0x8000) && kOpTable[opcode_].signature[std::size_t(i)] == 's')
        in_.setStringOperand(w, s);
}

} // namespace telvora::macro
