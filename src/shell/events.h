// A hook several parts of the program listen to: each listener added is called, in the
// order added, so no part has to keep and chain the one before it.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace telvora::shell {

template <typename... Args> class Events {
public:
    using Listener = std::function<void(Args...)>;

    // Returns the number remove() takes.
    int add(Listener l) {
        listeners_.emplace_back(++lastId_, std::move(l));
        return lastId_;
    }
    void remove(int id) {
        std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
    }
    // A listener may add or remove listeners: the list is copied first.
    void operator()(Args... args) const {
        const auto now = listeners_;
        for (const auto& e : now)
            e.second(args...);
    }
    bool empty() const { return listeners_.empty(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};

} // namespace telvora::shell
