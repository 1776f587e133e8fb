// A relay between two descriptors standing for the line between two ends: it may delay
// bytes (line latency), pace them to a line rate, and corrupt or drop chosen bytes. Runs
// on its own thread; used by the interop tests and the transfer benchmark.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace telvora::test {

class LineRelay {
public:
    using Clock = std::chrono::steady_clock;
    // Direction 0: from fd a to fd b; 1: from b to a. index counts the bytes of that
    // direction from 0. Return false to drop the byte; change it to corrupt it.
    using Filter = std::function<bool(int direction, std::uint64_t index, std::uint8_t& byte)>;

    struct Options {
        std::chrono::microseconds latency{0}; // each byte arrives this long after it left
        std::uint32_t bytesPerSecond = 0;     // 0 = as fast as the descriptors go
        Filter filter;
    };

    LineRelay(int a, int b, Options o) : fd_{a, b}, opt_(std::move(o)) {
        thread_ = std::thread([this] { loop(); });
    }
    ~LineRelay() {
        stop_ = true;
        thread_.join();
    }
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;

    std::uint64_t bytesMoved(int direction) const { return moved_[direction]; }

private:
    struct Pending {
        std::uint8_t byte;
        Clock::time_point due;
    };

    void take(int dir) {
        std::uint8_t buf[4096];
        const ssize_t n = ::read(fd_[dir], buf, sizeof buf);
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            std::uint8_t b = buf[i];
            if (opt_.filter && !opt_.filter(dir, index_[dir]++, b)) continue;
            auto due = now + opt_.latency;
            if (opt_.bytesPerSecond) {
                const auto slot =
                    lastDue_[dir] + std::chrono::nanoseconds(1000000000ull / opt_.bytesPerSecond);
                due = std::max(due, slot);
                lastDue_[dir] = due;
            }
            queue_[dir].push_back({b, due});
        }
    }

    void give(int dir) {
        std::uint8_t buf[4096];
        std::size_t n = 0;
        const auto now = Clock::now();
        for (const auto& p : queue_[dir]) {
            if (p.due > now || n == sizeof buf) break;
            buf[n++] = p.byte;
        }
        if (n == 0) return;
        const ssize_t w = ::write(fd_[1 - dir], buf, n);
        for (ssize_t i = 0; i < w; ++i)
            queue_[dir].pop_front();
        moved_[dir] += w > 0 ? static_cast<std::uint64_t>(w) : 0;
    }

    // Sleeps until the next byte is due, in microseconds: a paced line at 921,600 baud has a
    // byte due every 11 us, and a poll in whole milliseconds would spin. Bytes are handed on
    // at least 200 us apart, a few bytes at a time, as a UART's receive FIFO hands them on.
    void loop() {
        while (!stop_) {
            pollfd p[2] = {{fd_[0], POLLIN, 0}, {fd_[1], POLLIN, 0}};
            auto wait = std::chrono::nanoseconds(std::chrono::milliseconds(20));
            const auto now = Clock::now();
            for (int dir = 0; dir < 2; ++dir) {
                if (queue_[dir].size() > (1u << 20))
                    p[dir].events = 0; // let the far side catch up first
                if (queue_[dir].empty()) continue;
                const auto due = queue_[dir].front().due;
                if (due <= now)
                    p[1 - dir].events |= POLLOUT;
                else
                    wait = std::min<std::chrono::nanoseconds>(
                        wait, std::max<std::chrono::nanoseconds>(due - now, kMinWait));
            }
            const timespec ts{0, static_cast<long>(wait.count())};
            ::ppoll(p, 2, &ts, nullptr);
            for (int dir = 0; dir < 2; ++dir) {
                if (p[dir].revents & POLLIN) take(dir);
                give(dir);
            }
        }
    }

    static constexpr std::chrono::microseconds kMinWait{200};
    int fd_[2];
    Options opt_;
    std::deque<Pending> queue_[2];
    Clock::time_point lastDue_[2]{};
    std::uint64_t index_[2] = {0, 0};
    std::atomic<std::uint64_t> moved_[2] = {0, 0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace telvora::test
