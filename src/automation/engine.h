// The automation engine: one table of conversations (those other programs opened with
// this one, and those this program's macro opened with others), one table of hot links,
// and the macro's one waiting client operation. Plain state on the program's thread; the
// transport carries messages and calls back into the answer entries below.
//
// Rules that make it safe to talk to strangers: a conversation belongs to the connection
// that opened it and refuses everyone else; answers are matched to the waiting
// operation's token and conversation partner, so a late or foreign answer fills nothing;
// texts are cut at 255 characters; the session and logon passwords are never read or
// written through automation; terminations still outstanding are given up after a bound.
#pragma once
#include "automation/automation_host.h"
#include "automation/transport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::automation {

inline constexpr std::uint32_t kAnswerTicks = 54;   // every client operation's deadline
inline constexpr std::uint32_t kInitiateTicks = 18; // DDEINIT( waits for answers this long
inline constexpr std::size_t kMaxText = 255;        // a string variable's capacity
inline constexpr std::size_t kMaxName = 79;         // topic and item names

// Results a client keyword leaves in its result word.
inline constexpr int kNegative = 0, kPositive = 1, kNoAnswer = 3;

enum class Kind { System, Session, Macro, Client };

// What a server call answers; refused calls also say whether the caller was a stranger
// to the conversation (the transport reports that as an error rather than a "no").
struct Answer {
    bool ok = false;
    std::string text;
    bool stranger = false;
};

enum class ClientOp { None, Init, Exec, Req, Poke, Advise, Unadvise, Term };

class Engine {
public:
    Engine(ServerHost& host, MacroAccess& macro) : host_(host), macro_(macro) {}

    void setTransport(Transport* t) { transport_ = t; }
    // This program's own connection: never taken as a partner.
    void setSelf(const PartnerId& self) { self_ = self; }

    // --- server: calls from other programs, each with the caller's connection ---
    std::uint32_t initiate(const PartnerId& from, std::string_view app, std::string_view topic);
    Answer execute(const PartnerId& from, std::uint32_t conv, std::string_view command);
    Answer request(const PartnerId& from, std::uint32_t conv, std::string_view item);
    Answer poke(const PartnerId& from, std::uint32_t conv, std::string_view item,
                std::string_view data);
    Answer advise(const PartnerId& from, std::uint32_t conv, std::string_view item);
    Answer unadvise(const PartnerId& from, std::uint32_t conv, std::string_view item);
    Answer terminate(const PartnerId& from, std::uint32_t conv);
    // One call for shells: initiate on topic ("" for System), act, terminate.
    Answer runCommand(const PartnerId& from, std::string_view topic, std::string_view command);
    Answer readItem(const PartnerId& from, std::string_view topic, std::string_view item);
    Answer writeItem(const PartnerId& from, std::string_view topic, std::string_view item,
                     std::string_view data);
    // A connection left the bus: its conversations with us end without notices.
    void partnerGone(const PartnerId& who);
    // The macro's string assignment changed a variable: hot links send the new value.
    void variableChanged(std::uint16_t word, std::string_view value);
    std::size_t hotLinks() const { return hotLinks_; }
    // The hot-link count changed (the macro's assignments need watching only while > 0).
    std::function<void()> onHotLinksChanged;

    // --- client: the macro keywords (each leaves the macro suspended) ---
    void clientInit(std::string_view app, std::string_view topic, std::uint16_t resultWord);
    void clientExec(int conv, std::string_view command, std::uint16_t resultWord);
    void clientRequest(int conv, std::uint16_t varWord, std::string_view item,
                       std::uint16_t resultWord);
    void clientPoke(int conv, std::string_view item, std::string_view data,
                    std::uint16_t resultWord);
    void clientAdvise(int conv, std::uint16_t varWord, std::string_view item,
                      std::uint16_t resultWord);
    void clientUnadvise(int conv, std::string_view item, std::uint16_t resultWord);
    void clientTerminate(int conv);

    // --- client: what the transport brings back ---
    void initiated(std::uint64_t token, const PartnerId& server, std::uint32_t serverConv);
    void answered(std::uint64_t token, const PartnerId& from, int result, std::string_view text);
    void advisedData(const PartnerId& from, std::uint32_t serverConv, std::string_view item,
                     std::string_view value);
    void partnerTerminated(const PartnerId& from, std::uint32_t serverConv);

    // --- time and ends ---
    void tick(); // one 55 ms tick: deadlines
    // The macro ended: its conversations end (their answers are awaited, within a bound)
    // and the server's hot links on its variables go.
    void macroEnded();
    // The program closes: every conversation ends.
    void shutdown();
    std::size_t pendingTerminations() const { return pendingTerms_.size(); }

    // --- what the status and the tests look at ---
    ClientOp waitingFor() const { return wait_.op; }
    std::size_t conversations(bool clientSide) const;
    std::size_t droppedAnswers() const { return dropped_; }

private:
    struct Conversation {
        bool inUse = false;
        Kind kind = Kind::System;
        PartnerId partner;
        std::uint32_t remote = 0; // client side: the server's number
    };
    struct Link {
        bool inUse = false;
        std::size_t conv = 0;
        std::string item;
        std::uint16_t variable = 0;
    };
    struct Wait {
        ClientOp op = ClientOp::None;
        std::uint64_t token = 0;
        std::uint32_t deadline = 0;
        std::uint16_t resultWord = 0;
        std::uint16_t variable = 0;
        std::size_t conv = SIZE_MAX;
        PartnerId partner; // who must answer
        std::string item;
        bool removeAll = false;
    };
    struct PendingTerm {
        std::uint64_t token;
        std::uint32_t deadline;
    };

    // server
    Conversation* owned(const PartnerId& from, std::uint32_t conv, Answer& refusal);
    Answer oneCall(const PartnerId& from, std::string_view topic,
                   const std::function<Answer(std::uint32_t)>& act);
    bool acceptTopic(std::string_view topic, Kind& kind);
    bool readItemText(const std::string& item, std::string& out) const;
    bool writeItemText(const std::string& item, std::string_view data);
    bool runExecute(std::string_view command);
    std::size_t addConversation(Kind kind, const PartnerId& partner, std::uint32_t remote);
    void endConversation(std::size_t index);
    void removeLinks(std::size_t conv, std::string_view item, bool all);
    void hotLinksChanged() {
        if (onHotLinksChanged) onHotLinksChanged();
    }

    // client
    std::uint64_t begin(ClientOp op, std::uint32_t ticks, std::uint16_t resultWord);
    Conversation* clientConversation(int conv);
    void sendTo(std::size_t conv, Request what, std::string_view item, std::string_view text);
    void complete(int result);
    void sendTermination(std::size_t conv);

    ServerHost& host_;
    MacroAccess& macro_;
    Transport* transport_ = nullptr;
    PartnerId self_;
    std::vector<Conversation> convs_;
    std::vector<Link> links_;
    std::size_t hotLinks_ = 0;
    Wait wait_;
    // DDEINIT('s broadcast: answers until its deadline add conversations.
    std::uint64_t initToken_ = 0;
    std::uint32_t initDeadline_ = 0;
    std::vector<PendingTerm> pendingTerms_;
    std::uint64_t nextToken_ = 1;
    std::uint32_t clock_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace telvora::automation
