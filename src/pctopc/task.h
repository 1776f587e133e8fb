// A coroutine that yields an int result: the file manager's multi-step jobs (a copy, a
// subdirectory walk) are written as straight-line code that awaits one link operation at
// a time. Nothing runs on its own: a job is suspended while the link works, and its
// owner resumes it when the link is done, so every step between two link operations is
// bounded and the line is serviced by the same feed/pump/tick calls as any engine.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace telvora::pctopc {

class [[nodiscard]] Task {
public:
    struct promise_type {
        int value = 0;
        std::coroutine_handle<> continuation;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                const auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(int v) { value = v; }
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() {
        if (h_) h_.destroy();
    }

    // Awaited by another job: runs this one, then continues there with its result.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> c) noexcept {
        h_.promise().continuation = c;
        return h_;
    }
    int await_resume() const noexcept { return h_.promise().value; }

    // A top-level job: runs it to its first suspension.
    void start() {
        if (h_ && !h_.done()) h_.resume();
    }
    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    int result() const { return h_ ? h_.promise().value : 0; }

private:
    Handle h_;
};

} // namespace telvora::pctopc
