// Session keyboard: key map load and the effects of keys on the line.
#include "terminal/keys/session_keyboard.h"

#include "base/host.h"
#include "base/string_table.h"
#include "shell/program.h"
#include "terminal/keys/key_map_loader.h"
#include "terminal/terminal.h"

namespace telvora::terminal::keys {

SessionKeyboard::SessionKeyboard(shell::Program& program, Terminal& terminal)
    : program_(program), terminal_(terminal) {}

void SessionKeyboard::loadKeyMap() {
    const auto& record = program_.session().record;
    const auto dir = program_.settings().tfsDir.value_or("");
    // On success loadSessionKeyMap has already installed the map into keyboard_. On failure it has
    // left keyboard_ untouched.
    auto load =
        loadSessionKeyMap(session::TextOf(record.keyMapFile), dir, record.emulation, keyboard_);
    if (load.messageId == 0) {
        mapLoaded_ = true;
        return;
    }
    // The map loaded before stays; before the first one, the emulation's own map, so that
    // Enter, Tab and Backspace still work.
    if (!mapLoaded_) loadSessionKeyMap("", dir, record.emulation, keyboard_);
    // Set even after a failure, so a later failed load keeps the map now in keyboard_ rather than
    // falling back to the built-in one again.
    mapLoaded_ = true;
    program_.host().messageBox(base::BoxKind::Ok, load.messageId,
                               base::composeMessage(load.messageId, load.path));
}

KeyContext SessionKeyboard::context() {
    const auto& record = program_.session().record;
    // Rebuilt from the session record on every key event, so record changes apply at the next key.
    // Index set * 8 + key puts set 1, key 0 at entry 8, which the keyboard reads as Ctrl+F2.
    for (int set = 0; set < session::kFkeySets; ++set)
        for (int key = 0; key < session::kFkeysPerSet; ++key) {
            const auto& fk = record.fkeys[set][key];
            auto& mine = functionKeys_[static_cast<std::size_t>(set * 8 + key)];
            // A record value other than exactly 1 counts as a text to send, not a macro.
            mine.isMacro = fk.isMacro == 1;
            mine.command = session::TextOf(fk.command);
        }
    KeyContext c;
    c.online = online();
    c.keypadApplication = terminal_.modes().keypadApplication;
    c.cursorKeysApplication = terminal_.modes().cursorKeysApplication;
    c.helpPending = helpPending;
    // Points into this object, so the context is used at once by press or release and must not
    // outlive it.
    c.functionKeys = &functionKeys_;
    c.utf8 = terminal_.settings().utf8Active();
    c.takeKey = takeKey;
    return c;
}

bool SessionKeyboard::online() {
    // All three must hold: a port exists, the activity is in the terminal state, and the terminal
    // is not playing back.
    return program_.port() && program_.activity().state == shell::state::Terminal &&
           !terminal_.playback();
}

KeyResult SessionKeyboard::press(const KeyEvent& event) {
    // The context is taken fresh for each event, so the current keypad and cursor modes,
    // helpPending and takeKey apply.
    auto r = keyboard_.press(event, context());
    carryOut(r);
    return r;
}

KeyResult SessionKeyboard::release(const KeyEvent& event) {
    auto r = keyboard_.release(event, context());
    carryOut(r);
    return r;
}

void SessionKeyboard::carryOut(const KeyResult& r) {
    auto* port = program_.port();
    if (!r.send.empty()) send(r.send);
    // Break and XOFF release act only when a port exists; without one they are dropped.
    if (port && r.lineBreak != LineBreak::None) port->setBreak(r.lineBreak == LineBreak::Start);
    if (port && r.releaseXoff) port->resumeOutput();
    if (!r.functionKeyText.empty()) sendFunctionKey(r.functionKeyText);
    // A macro key does nothing until runMacro has been wired.
    if (!r.macroToRun.empty() && runMacro) runMacro(r.macroToRun);
}

void SessionKeyboard::send(std::string_view bytes) {
    // Views the same bytes as unsigned without copying; bytes must stay valid for the call.
    program_.sendTyped(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SessionKeyboard::pressBarKey(int set, int key) {
    if (program_.activity().state != shell::state::Terminal) return;
    // A set or key outside the record's bounds is ignored.
    if (set < 0 || set >= session::kFkeySets || key < 0 || key >= session::kFkeysPerSet) return;
    const auto& fk = program_.session().record.fkeys[set][key];
    KeyResult r;
    (fk.isMacro == 1 ? r.macroToRun : r.functionKeyText) = session::TextOf(fk.command);
    carryOut(r);
}

// Goes out behind what waits to be sent, with no wait for an empty transmit queue.
void SessionKeyboard::sendFunctionKey(const std::string& text) {
    program_.sendControlText(text);
}

} // namespace telvora::terminal::keys
