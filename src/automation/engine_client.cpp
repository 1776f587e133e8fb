// The client side: the macro's conversations with other programs, one waiting operation
// at a time, each ended by its answer or its deadline.
#include "automation/engine.h"
#include "automation/text_rules.h"

#include <algorithm>

namespace telvora::automation {

// Replaces any earlier wait outright and takes a fresh token, so a reply to the replaced operation
// no longer matches in answered; tokens start at 1, so no wait ever holds 0. The deadline counts
// ticks from now: with clock_ at 100 and kAnswerTicks, tick ends the wait when clock_ reaches 154.
std::uint64_t Engine::begin(ClientOp op, std::uint32_t ticks, std::uint16_t resultWord) {
    wait_ = Wait{};
    wait_.op = op;
    wait_.token = nextToken_++;
    wait_.deadline = clock_ + ticks;
    wait_.resultWord = resultWord;
    return wait_.token;
}

// Macro numbers are 1-based slots: 0, negatives, numbers past the table, free slots and
// conversations other programs opened with us all give null, so the macro acts only on its own
// conversations.
Engine::Conversation* Engine::clientConversation(int conv) {
    if (conv < 1 || std::size_t(conv) > convs_.size()) return nullptr;
    Conversation& c = convs_[std::size_t(conv) - 1];
    return c.inUse && c.kind == Kind::Client ? &c : nullptr;
}

// Records the slot and the partner that must answer before sending; with no transport the wait
// just runs to its deadline. Callers pass a slot already checked by clientConversation.
void Engine::sendTo(std::size_t conv, Request what, std::string_view item, std::string_view text) {
    const Conversation& c = convs_[conv];
    wait_.conv = conv;
    wait_.partner = c.partner;
    if (!transport_) return;
    transport_->send(
        Outgoing{what, wait_.token, c.partner, c.remote, std::string(item), std::string(text)});
}

void Engine::clientInit(std::string_view app, std::string_view topic, std::uint16_t resultWord) {
    // The token is kept apart from wait_: once the first acceptance completes the wait, later ones
    // still add conversations until initDeadline_, a shorter 18-tick window.
    initToken_ = begin(ClientOp::Init, kInitiateTicks, resultWord);
    initDeadline_ = wait_.deadline;
    if (transport_) transport_->initiate(initToken_, app, topic);
}

void Engine::clientExec(int conv, std::string_view command, std::uint16_t resultWord) {
    begin(ClientOp::Exec, kAnswerTicks, resultWord);
    // On an unknown conversation nothing is sent but the wait stands, so the macro stays suspended
    // until tick gives kNoAnswer.
    if (clientConversation(conv)) sendTo(std::size_t(conv) - 1, Request::Execute, {}, command);
}

void Engine::clientRequest(int conv, std::uint16_t varWord, std::string_view item,
                           std::uint16_t resultWord) {
    begin(ClientOp::Req, kAnswerTicks, resultWord);
    // answered writes a positive reply's text, cut to 255, into this variable.
    wait_.variable = varWord;
    if (clientConversation(conv))
        sendTo(std::size_t(conv) - 1, Request::Request, upperName(item, kMaxName), {});
}

void Engine::clientPoke(int conv, std::string_view item, std::string_view data,
                        std::uint16_t resultWord) {
    begin(ClientOp::Poke, kAnswerTicks, resultWord);
    if (clientConversation(conv))
        sendTo(std::size_t(conv) - 1, Request::Poke, upperName(item, kMaxName),
               data.substr(0, kMaxText));
}

void Engine::clientAdvise(int conv, std::uint16_t varWord, std::string_view item,
                          std::uint16_t resultWord) {
    begin(ClientOp::Advise, kAnswerTicks, resultWord);
    wait_.variable = varWord;
    // Kept in the wait because complete builds the client link from this item and variable once
    // the answer is not negative.
    wait_.item = upperName(item, kMaxName);
    if (clientConversation(conv)) sendTo(std::size_t(conv) - 1, Request::Advise, wait_.item, {});
}

// An item without a link of this conversation sends nothing: the wait ends at its deadline.
void Engine::clientUnadvise(int conv, std::string_view item, std::uint16_t resultWord) {
    begin(ClientOp::Unadvise, kAnswerTicks, resultWord);
    wait_.item = upperName(item, kMaxName);
    // An empty item removes every link of the conversation and is sent even when none exists.
    wait_.removeAll = item.empty();
    if (!clientConversation(conv)) return;
    const std::size_t index = std::size_t(conv) - 1;
    const bool linked = std::any_of(links_.begin(), links_.end(), [&](const Link& l) {
        return l.inUse && l.conv == index && l.item == wait_.item;
    });
    if (wait_.removeAll || linked) sendTo(index, Request::Unadvise, wait_.item, {});
}

void Engine::clientTerminate(int conv) {
    begin(ClientOp::Term, kAnswerTicks, 0);
    if (!clientConversation(conv)) return;
    sendTo(std::size_t(conv) - 1, Request::Terminate, {}, {});
    // The conversation ends here at once; the wait, with no result word, ends on the partner's
    // reply or at its deadline.
    endConversation(std::size_t(conv) - 1);
}

void Engine::initiated(std::uint64_t token, const PartnerId& server, std::uint32_t serverConv) {
    const bool ours =
        token == initToken_ && clock_ < initDeadline_ && server != self_ && macro_.running();
    if (!ours) {
        // Accepted too late (or by ourselves): the server holds a conversation nobody will
        // use, so end it there.
        ++dropped_;
        if (transport_ && server != self_)
            transport_->send(Outgoing{Request::Terminate, 0, server, serverConv, {}, {}});
        return;
    }
    const std::size_t index = addConversation(Kind::Client, server, serverConv);
    // Only the first acceptance fills the result, with the 1-based number (slot 2 gives 3), and
    // resumes the macro; later ones in the window just add conversations.
    if (wait_.op == ClientOp::Init && wait_.token == token) {
        macro_.setResult(wait_.resultWord, std::int32_t(index + 1));
        wait_ = Wait{};
        macro_.resume();
    }
}

void Engine::answered(std::uint64_t token, const PartnerId& from, int result,
                      std::string_view text) {
    const auto term = std::find_if(pendingTerms_.begin(), pendingTerms_.end(),
                                   [&](const PendingTerm& p) { return p.token == token; });
    // Replies to the engine's own terminations are consumed first and reach no wait.
    if (token != 0 && term != pendingTerms_.end()) {
        pendingTerms_.erase(term);
        return;
    }
    // Init never completes here, since acceptances come through initiated; a reply must carry the
    // waiting token and come from the recorded partner.
    const bool matches = wait_.op != ClientOp::None && wait_.op != ClientOp::Init &&
                         token == wait_.token && !wait_.partner.empty() && wait_.partner == from;
    if (!matches) {
        ++dropped_;
        return;
    }
    if (wait_.op == ClientOp::Req && result == kPositive)
        macro_.setStringAt(wait_.variable, text.substr(0, kMaxText));
    complete(result);
}

void Engine::complete(int result) {
    // Works on a copy and clears wait_ before calling into the macro, so the wait is already empty
    // whatever setResult and resume lead to.
    const Wait w = wait_;
    wait_ = Wait{};
    switch (w.op) {
    case ClientOp::None: return;
    // Init gets here only from tick's kNoAnswer, since initiated completes an accepted one itself,
    // so its result becomes 0.
    case ClientOp::Init: macro_.setResult(w.resultWord, result == kPositive ? 1 : 0); break;
    case ClientOp::Term: break;
    case ClientOp::Advise:
        // Both a positive answer and kNoAnswer create the link, provided the slot is still the
        // macro's conversation; client links never count in hotLinks_.
        if (result != kNegative && clientConversation(int(w.conv + 1))) {
            auto free =
                std::find_if(links_.begin(), links_.end(), [](auto& l) { return !l.inUse; });
            if (free == links_.end()) free = links_.insert(links_.end(), Link{});
            *free = Link{true, w.conv, w.item, w.variable};
        }
        macro_.setResult(w.resultWord, result);
        break;
    case ClientOp::Unadvise:
        if (result != kNegative && clientConversation(int(w.conv + 1)))
            removeLinks(w.conv, w.item, w.removeAll);
        macro_.setResult(w.resultWord, result);
        break;
    default: macro_.setResult(w.resultWord, result); break;
    }
    macro_.resume();
}

void Engine::advisedData(const PartnerId& from, std::uint32_t serverConv, std::string_view item,
                         std::string_view value) {
    // A value is taken only for a link whose item, partner and server conversation number all
    // match; only the first such link is filled, and anything else counts as dropped.
    const std::string name = upperName(item, kMaxName);
    for (const Link& l : links_) {
        if (!l.inUse || l.item != name) continue;
        const Conversation& c = convs_[l.conv];
        if (c.kind != Kind::Client || c.partner != from || c.remote != serverConv) continue;
        macro_.setStringAt(l.variable, value.substr(0, kMaxText));
        return;
    }
    ++dropped_;
}

void Engine::partnerTerminated(const PartnerId& from, std::uint32_t serverConv) {
    for (std::size_t i = 0; i < convs_.size(); ++i) {
        const Conversation& c = convs_[i];
        if (!c.inUse || c.kind != Kind::Client || c.partner != from || c.remote != serverConv)
            continue;
        endConversation(i);
        if (wait_.op == ClientOp::Term) complete(kNoAnswer);
        return;
    }
}

void Engine::sendTermination(std::size_t conv) {
    // Each termination gets its own token and a 54-tick deadline in pendingTerms_, so answered
    // absorbs its reply and initiate refuses newcomers until the list empties; the slot itself
    // ends at once.
    const std::uint64_t token = nextToken_++;
    pendingTerms_.push_back({token, clock_ + kAnswerTicks});
    if (transport_)
        transport_->send(
            Outgoing{Request::Terminate, token, convs_[conv].partner, convs_[conv].remote, {}, {}});
    endConversation(conv);
}

void Engine::tick() {
    ++clock_;
    // Outstanding terminations are given up at their deadline; then a timed-out wait completes
    // with kNoAnswer.
    std::erase_if(pendingTerms_, [this](const PendingTerm& p) { return clock_ >= p.deadline; });
    if (wait_.op != ClientOp::None && clock_ >= wait_.deadline) complete(kNoAnswer);
}

void Engine::macroEnded() {
    // The wait is dropped without resuming, and clearing initToken_ makes late acceptances of the
    // macro's broadcast get terminated.
    wait_ = Wait{};
    initToken_ = 0;
    for (std::size_t i = 0; i < convs_.size(); ++i)
        if (convs_[i].inUse && convs_[i].kind == Kind::Client) sendTermination(i);
    // The variables the server's hot links watched are gone with the macro.
    for (Link& l : links_)
        if (l.inUse && convs_[l.conv].kind != Kind::Client) {
            // Links of client conversations already went with sendTermination above, so only
            // server hot links remain to free and uncount.
            l = Link{};
            --hotLinks_;
        }
    hotLinksChanged();
}

void Engine::shutdown() {
    macroEnded();
    // After macroEnded only conversations other programs opened are in use; each partner gets a
    // termination notice with its 1-based number.
    for (std::size_t i = 0; i < convs_.size(); ++i) {
        if (!convs_[i].inUse) continue;
        if (transport_) transport_->terminated(convs_[i].partner, std::uint32_t(i + 1));
        endConversation(i);
    }
}

} // namespace telvora::automation
