// An in-process bus for engines: every message is queued and delivered by deliver(), so
// answers come later than the call that asked for them, as on a real bus. Tests run two
// programs' engines against each other with it, with the tick in their own hands.
#pragma once
#include "automation/engine.h"
#include "automation/transport.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace telvora::automation {

class LoopbackBus {
public:
    LoopbackBus();
    ~LoopbackBus();
    // The engine joins under its connection name; the bus is its transport from now on.
    void join(const PartnerId& name, Engine& engine);
    // Delivers queued messages (and those they cause) until none is left; returns how many.
    std::size_t deliver();
    std::size_t queued() const { return queue_.size(); }

private:
    class Port;
    void post(std::function<void()> message) { queue_.push_back(std::move(message)); }
    Engine* find(const PartnerId& name);

    std::map<PartnerId, Engine*> members_;
    std::vector<std::unique_ptr<Port>> ports_;
    std::deque<std::function<void()>> queue_;
};

} // namespace telvora::automation
