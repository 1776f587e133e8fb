/*
 * Port is each joined engine's Transport on the LoopbackBus. Its calls never reach the peer
 * directly: each one posts a closure to the bus queue, and deliver() runs those closures later. A
 * request finds its server by name at delivery, calls the matching Engine entry, and posts the
 * answer back to the sender's own engine, so a request and its answer take two queued messages.
 * Engines are held by raw pointer, so each must stay alive while messages for it can still be
 * delivered.
 */
#include "automation/loopback.h"

namespace telvora::automation {

class LoopbackBus::Port : public Transport {
public:
    Port(LoopbackBus& bus, PartnerId self) : bus_(bus), self_(std::move(self)) {}

    void initiate(std::uint64_t token, std::string_view app, std::string_view topic) override {
        // One message goes to every other member. A zero conversation number means the server
        // declined, and nothing comes back.
        for (const auto& member : bus_.members_) {
            const PartnerId name = member.first;
            Engine* server = member.second;
            if (name == self_) continue;
            // app and topic are copied into strings because the views may not outlive this call.
            bus_.post([this, token, name, server, a = std::string(app), t = std::string(topic)] {
                const std::uint32_t conv = server->initiate(self_, a, t);
                if (conv)
                    bus_.post([this, token, name, conv] { me()->initiated(token, name, conv); });
            });
        }
    }

    void send(const Outgoing& r) override {
        bus_.post([this, r] {
            // The partner is looked up when the message is delivered. An unknown name drops the
            // request without any answer.
            Engine* server = bus_.find(r.partner);
            if (!server) return;
            const Answer a = serve(*server, r);
            bus_.post([this, r, a] {
                me()->answered(r.token, r.partner, a.ok ? kPositive : kNegative, a.text);
            });
        });
    }

    void advised(const PartnerId& to, std::uint32_t conv, std::string_view item,
                 std::string_view value) override {
        bus_.post([this, to, conv, i = std::string(item), v = std::string(value)] {
            if (Engine* client = bus_.find(to)) client->advisedData(self_, conv, i, v);
        });
    }

    void terminated(const PartnerId& to, std::uint32_t conv) override {
        bus_.post([this, to, conv] {
            if (Engine* client = bus_.find(to)) client->partnerTerminated(self_, conv);
        });
    }

private:
    Engine* me() { return bus_.find(self_); }
    Answer serve(Engine& server, const Outgoing& r) {
        switch (r.what) {
        case Request::Execute: return server.execute(self_, r.conversation, r.text);
        case Request::Request: return server.request(self_, r.conversation, r.item);
        case Request::Poke: return server.poke(self_, r.conversation, r.item, r.text);
        case Request::Advise: return server.advise(self_, r.conversation, r.item);
        case Request::Unadvise: return server.unadvise(self_, r.conversation, r.item);
        case Request::Terminate: return server.terminate(self_, r.conversation);
        }
        // This is reached only for a value outside the enumerators, and it gives a default Answer.
        return {};
    }

    LoopbackBus& bus_;
    PartnerId self_;
};

LoopbackBus::LoopbackBus() = default;
LoopbackBus::~LoopbackBus() = default;

void LoopbackBus::join(const PartnerId& name, Engine& engine) {
    // Whichever engine last joined under a name is the one that receives messages sent to that
    // name.
    members_[name] = &engine;
    ports_.push_back(std::make_unique<Port>(*this, name));
    engine.setSelf(name);
    engine.setTransport(ports_.back().get());
}

Engine* LoopbackBus::find(const PartnerId& name) {
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : it->second;
}

std::size_t LoopbackBus::deliver() {
    std::size_t n = 0;
    // Each message is moved out and popped before it runs. Messages it posts go behind the rest,
    // run in this same call and are counted.
    while (!queue_.empty()) {
        auto message = std::move(queue_.front());
        queue_.pop_front();
        message();
        ++n;
    }
    return n;
}

} // namespace telvora::automation
