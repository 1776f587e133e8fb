// How the automation engine reaches other programs. A transport carries the client's
// requests to servers and their answers back, and the server's notices (hot-link data,
// terminations) to the connection that owns a conversation. It never waits: answers come
// back later through the engine's answer entries, tagged with the request's token and
// the connection that answered, so the engine can drop anything it no longer waits for.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace telvora::automation {

// A connection on the bus: its unique name.
using PartnerId = std::string;

enum class Request { Execute, Request, Poke, Advise, Unadvise, Terminate };

struct Outgoing {
    Request what = Request::Execute;
    std::uint64_t token = 0;
    PartnerId partner;
    std::uint32_t conversation = 0; // the server's number for it
    std::string item;
    std::string text; // command, poke data
};

class Transport {
public:
    virtual ~Transport() = default;
    // To every program that may answer (never this one); each acceptance comes back as
    // Engine::initiated(token, server, its conversation number).
    virtual void initiate(std::uint64_t token, std::string_view app, std::string_view topic) = 0;
    // Comes back as Engine::answered(token, partner, result, text).
    virtual void send(const Outgoing& request) = 0;
    // Server notices to the connection that owns the conversation.
    virtual void advised(const PartnerId& to, std::uint32_t conversation, std::string_view item,
                         std::string_view value) = 0;
    virtual void terminated(const PartnerId& to, std::uint32_t conversation) = 0;
};

} // namespace telvora::automation
