// The server side: conversations other programs open, their items and commands.
#include "automation/engine.h"
#include "automation/execute_command.h"
#include "automation/text_rules.h"

#include <algorithm>

namespace telvora::automation {
namespace {

// Also passed by oneCall, so the one-call methods always pass initiate's application check.
constexpr std::string_view kAppName = "Telvora";
// String settings by number (n - 1000) that hold secrets: the session password and the
// logon password. Automation neither reads nor writes them.
bool secretSetting(int n) {
    return n == 1001 || n == 1003;
}

// Every text entering or leaving through the server is held to kMaxText, 255 characters.
std::string_view cut(std::string_view s) {
    return s.substr(0, kMaxText);
}

} // namespace

// Reuses the first free slot, else appends; the index returned is 0-based and callers show it as
// index + 1, leaving 0 to mean refused.
std::size_t Engine::addConversation(Kind kind, const PartnerId& partner, std::uint32_t remote) {
    auto free = std::find_if(convs_.begin(), convs_.end(), [](auto& c) { return !c.inUse; });
    if (free == convs_.end()) free = convs_.insert(convs_.end(), Conversation{});
    *free = Conversation{true, kind, partner, remote};
    return std::size_t(free - convs_.begin());
}

// Removes the conversation and its links; notices and answers are the caller's business.
void Engine::endConversation(std::size_t index) {
    // Links go first because removeLinks reads the slot's kind to decide whether they count in
    // hotLinks_.
    removeLinks(index, {}, true);
    convs_[index] = Conversation{};
}

// With all set every link of the conversation goes, otherwise only those with exactly this item.
// Only server-side links count in hotLinks_, and onHotLinksChanged fires only when that count
// moves.
void Engine::removeLinks(std::size_t conv, std::string_view item, bool all) {
    const bool server = convs_[conv].kind != Kind::Client;
    const std::size_t before = hotLinks_;
    for (Link& l : links_) {
        if (!l.inUse || l.conv != conv || (!all && l.item != item)) continue;
        l = Link{};
        if (server) --hotLinks_;
    }
    if (hotLinks_ != before) hotLinksChanged();
}

std::size_t Engine::conversations(bool clientSide) const {
    return std::size_t(std::count_if(convs_.begin(), convs_.end(), [&](auto& c) {
        return c.inUse && (c.kind == Kind::Client) == clientSide;
    }));
}

// An empty topic or System is the System topic. Otherwise the lower-cased name must end in .tsf or
// .tmc: a session file is accepted only as the current session's file while Start is on, else by
// opening it; a macro file only as the running macro, else by starting it. Accepting a topic can
// therefore open a session or start a macro.
bool Engine::acceptTopic(std::string_view topic, Kind& kind) {
    if (topic.empty() || sameName(topic, "System")) {
        kind = Kind::System;
        return true;
    }
    const std::string name = lowerName(topic, kMaxName);
    if (name.size() < 4) return false;
    const std::string_view ext = std::string_view(name).substr(name.size() - 4);
    if (ext == ".tsf") {
        kind = Kind::Session;
        if (host_.toggleOn(base::Toggle::Start)) return sameName(name, host_.sessionFileName());
        return host_.openSessionFile(name);
    }
    if (ext == ".tmc") {
        kind = Kind::Macro;
        if (macro_.running()) return sameName(name, macro_.name());
        return host_.startMacro(name, true);
    }
    return false;
}

std::uint32_t Engine::initiate(const PartnerId& from, std::string_view app,
                               std::string_view topic) {
    if (from == self_) return 0;
    // An empty application name passes; any other must be the same name as kAppName.
    if (!app.empty() && !sameName(app, kAppName)) return 0;
    // Terminations this program sent are still outstanding: answer nobody until they end.
    if (!pendingTerms_.empty()) return 0;
    Kind kind;
    if (!acceptTopic(topic, kind)) return 0;
    // Server-side conversations have no remote number, hence 0; the caller gets the 1-based slot.
    return std::uint32_t(addConversation(kind, from, 0) + 1);
}

// Out of range, free and client-side slots refuse plainly; an in-use slot of another connection
// also marks the refusal as a stranger's, which the transport turns into an error.
Engine::Conversation* Engine::owned(const PartnerId& from, std::uint32_t conv, Answer& refusal) {
    if (conv == 0 || conv > convs_.size()) return nullptr;
    Conversation& c = convs_[conv - 1];
    if (!c.inUse || c.kind == Kind::Client) return nullptr;
    if (c.partner != from) {
        refusal.stranger = true;
        return nullptr;
    }
    return &c;
}

bool Engine::readItemText(const std::string& item, std::string& out) const {
    // Items arrive upper-cased. A '$' suffix names a macro string variable; one not found falls
    // through to the system items below, none of which end in '$', so it fails.
    if (!item.empty() && item.back() == '$') {
        if (const std::uint16_t w = macro_.running() ? macro_.stringWord(item) : 0) {
            out = macro_.stringAt(w);
            return true;
        }
    } else if (!item.empty() && std::isdigit(static_cast<unsigned char>(item[0]))) {
        // A leading digit is a setting number: below 1000 a session number, else string setting n
        // - 1000, so 1005 reads string 5, while 1001 and 1003 are refused.
        const int n = readDecimal(item);
        if (n < 1000) {
            const auto v = host_.sessionInt(n);
            if (v) out = std::to_string(*v);
            return v.has_value();
        }
        if (secretSetting(n)) return false;
        const auto s = host_.sessionString(n - 1000);
        if (s) out = cut(*s);
        return s.has_value();
    } else if (const auto v = macro_.running() ? macro_.intVariable(item) : std::nullopt) {
        out = std::to_string(*v);
        return true;
    }
    if (item == "STATUS") {
        out = host_.statusText();
    } else if (item == "SYSITEMS") {
        out = "SysItems,Topics,Status";
    } else if (item == "TOPICS") {
        out = "System";
        // the current session by its name, upper-cased whatever its case on disk
        if (host_.toggleEnabled(base::Toggle::Start) && !host_.sessionFileName().empty())
            out += "," + upperName(host_.sessionFileName(), kMaxText);
        if (macro_.running()) out += "," + macro_.name();
    } else {
        return false;
    }
    return true;
}

bool Engine::writeItemText(const std::string& item, std::string_view data) {
    // Data is cut before any branch. Writes mirror the reads: '$' string variables, numbered
    // settings with the same secret refusal, then the macro's integer variables; the system items
    // cannot be written.
    data = cut(data);
    if (!item.empty() && item.back() == '$') {
        const std::uint16_t w = macro_.running() ? macro_.stringWord(item) : 0;
        if (w) macro_.setStringAt(w, data);
        return w != 0;
    }
    if (!item.empty() && std::isdigit(static_cast<unsigned char>(item[0]))) {
        const int n = readDecimal(item);
        if (n < 1000) return host_.putSessionInt(n, readDecimal(data));
        return !secretSetting(n) && host_.putSessionString(n - 1000, data);
    }
    return macro_.running() && macro_.setIntVariable(item, readDecimal(data));
}

Answer Engine::request(const PartnerId& from, std::uint32_t conv, std::string_view item) {
    Answer a;
    // A refusal goes back as owned left it: ok false, with stranger set for another connection's
    // conversation.
    if (!owned(from, conv, a)) return a;
    a.ok = readItemText(upperName(item, kMaxName), a.text);
    return a;
}

Answer Engine::poke(const PartnerId& from, std::uint32_t conv, std::string_view item,
                    std::string_view data) {
    Answer a;
    if (!owned(from, conv, a)) return a;
    a.ok = writeItemText(upperName(item, kMaxName), data);
    return a;
}

// Hot links only on the running macro's string variables, and only in a conversation
// about that macro.
Answer Engine::advise(const PartnerId& from, std::uint32_t conv, std::string_view item) {
    Answer a;
    Conversation* c = owned(from, conv, a);
    if (!c || c->kind != Kind::Macro || !macro_.running()) return a;
    const std::string name = upperName(item, kMaxName);
    const std::uint16_t w = name.ends_with('$') ? macro_.stringWord(name) : 0;
    if (!w) return a;
    // Each call adds a link even for an item already linked, so a repeated advise makes
    // variableChanged send the value once per link.
    auto free = std::find_if(links_.begin(), links_.end(), [](auto& l) { return !l.inUse; });
    if (free == links_.end()) free = links_.insert(links_.end(), Link{});
    *free = Link{true, conv - 1, name, w};
    ++hotLinks_;
    hotLinksChanged();
    a.ok = true;
    return a;
}

Answer Engine::unadvise(const PartnerId& from, std::uint32_t conv, std::string_view item) {
    Answer a;
    if (!owned(from, conv, a)) return a;
    const std::string name = upperName(item, kMaxName);
    const std::size_t before = hotLinks_;
    // An empty item removes every link and always succeeds; otherwise success needs at least one
    // removed link, so unadvising an item never advised answers false.
    removeLinks(conv - 1, name, name.empty());
    a.ok = name.empty() || hotLinks_ != before;
    return a;
}

Answer Engine::terminate(const PartnerId& from, std::uint32_t conv) {
    Answer a;
    if (!owned(from, conv, a)) return a;
    // Ends locally with no Terminated signal back, since the caller asked for the end.
    endConversation(conv - 1);
    a.ok = true;
    return a;
}

Answer Engine::execute(const PartnerId& from, std::uint32_t conv, std::string_view command) {
    Answer a;
    if (!owned(from, conv, a)) return a;
    a.ok = runExecute(command);
    return a;
}

// Malformed text fails. press presses a toggle only when its condition holds and returns that
// condition, so stopping a session that is not started answers false without touching anything.
bool Engine::runExecute(std::string_view text) {
    using base::Toggle;
    const ExecuteCommand c = parseExecuteCommand(text);
    if (!c.wellFormed) return false;
    const bool started = host_.toggleOn(Toggle::Start);
    auto press = [this](Toggle t, bool when) {
        if (when) host_.pressToggle(t);
        return when;
    };
    switch (c.kind) {
    case CommandKind::None: return false;
    // Open and New need no session started; Open counts only a 0 from openSession as success.
    case CommandKind::Open: return !started && host_.openSession(c.name, c.password, c.mode) == 0;
    case CommandKind::SaveAs: return host_.saveSessionAs(c.name);
    case CommandKind::New:
        if (started) return false;
        host_.newSession();
        return true;
    case CommandKind::Start:
        return press(Toggle::Start, !started && host_.toggleEnabled(Toggle::Start));
    case CommandKind::Stop:
        return press(Toggle::Start, started && host_.toggleEnabled(Toggle::Start));
    case CommandKind::CaptureOn:
        return press(Toggle::Capture, started && !host_.toggleOn(Toggle::Capture) &&
                                          host_.toggleEnabled(Toggle::Capture));
    case CommandKind::CaptureOff: return press(Toggle::Capture, host_.toggleOn(Toggle::Capture));
    case CommandKind::PrinterOn:
        return press(Toggle::Printer, started && !host_.toggleOn(Toggle::Printer) &&
                                          host_.toggleEnabled(Toggle::Printer));
    case CommandKind::PrinterOff: return press(Toggle::Printer, host_.toggleOn(Toggle::Printer));
    case CommandKind::Halt: return press(Toggle::Macro, macro_.running());
    // Macro, System, Send and Receive answer true whatever the host does.
    case CommandKind::Macro: host_.startMacro(lowerName(c.name, kMaxName), false); return true;
    case CommandKind::System: host_.writeProgramSettings(); return true;
    case CommandKind::Send: host_.sendFiles(c.show, c.name); return true;
    case CommandKind::Receive: host_.receiveFile(c.show, c.name); return true;
    case CommandKind::SendText:
        if (!started || !host_.terminalIdle()) return false;
        host_.sendText(c.text);
        return true;
    }
    return false;
}

Answer Engine::oneCall(const PartnerId& from, std::string_view topic,
                       const std::function<Answer(std::uint32_t)>& act) {
    // Goes through every initiate check; a refusal returns a default Answer, not a stranger's. The
    // conversation always ends after the act, though accepting a macro topic may have started the
    // macro.
    const std::uint32_t conv = initiate(from, kAppName, topic);
    if (!conv) return {};
    Answer a = act(conv);
    terminate(from, conv);
    return a;
}

Answer Engine::runCommand(const PartnerId& from, std::string_view topic, std::string_view command) {
    return oneCall(from, topic, [&](std::uint32_t c) { return execute(from, c, command); });
}

Answer Engine::readItem(const PartnerId& from, std::string_view topic, std::string_view item) {
    return oneCall(from, topic, [&](std::uint32_t c) { return request(from, c, item); });
}

Answer Engine::writeItem(const PartnerId& from, std::string_view topic, std::string_view item,
                         std::string_view data) {
    return oneCall(from, topic, [&](std::uint32_t c) { return poke(from, c, item, data); });
}

void Engine::partnerGone(const PartnerId& who) {
    // Conversations on both sides with that connection end without notices; a client wait on it is
    // not ended here.
    for (std::size_t i = 0; i < convs_.size(); ++i)
        if (convs_[i].inUse && convs_[i].partner == who) endConversation(i);
}

void Engine::variableChanged(std::uint16_t word, std::string_view value) {
    // Only server hot links are counted, so with none nothing is sent. Each server link watching
    // this word sends the cut value with its 1-based conversation number; client links are
    // skipped.
    if (hotLinks_ == 0 || !transport_) return;
    for (const Link& l : links_) {
        if (!l.inUse || l.variable != word || convs_[l.conv].kind == Kind::Client) continue;
        transport_->advised(convs_[l.conv].partner, std::uint32_t(l.conv + 1), l.item, cut(value));
    }
}

} // namespace telvora::automation
