// Helpers for the port tests: reading a port until enough has arrived (bounded), and
// running a program with a given descriptor as stdin and capturing its output.
#pragma once
#include "platform/serial_port.h"

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace telvora::platform::test {

// Reads until `until` returns true for what has arrived, the port reports end (0 after
// data stopped and carrier gone), or the limit passes.
template <class Pred>
std::string readUntil(SerialPort& port, Pred until,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::uint8_t buf[512];
    while (!until(got) && std::chrono::steady_clock::now() < deadline) {
        std::size_t n = port.read(buf);
        if (n > 0) {
            got.append(reinterpret_cast<char*>(buf), n);
            continue;
        }
        if (port.fd() >= 0) {
            pollfd p{port.fd(), POLLIN, 0};
            poll(&p, 1, 20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return got;
}

inline std::string readAtLeast(SerialPort& port, std::size_t n) {
    return readUntil(port, [n](const std::string& s) { return s.size() >= n; });
}

inline std::string readContaining(SerialPort& port, const std::string& text) {
    return readUntil(port, [&](const std::string& s) { return s.find(text) != s.npos; });
}

// Runs argv with stdinFd as its standard input; returns what it printed on stdout.
inline std::string runWithStdin(const std::vector<std::string>& argv, int stdinFd) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    if (err == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        waitpid(pid, nullptr, 0);
    }
    close(out[0]);
    return text;
}

inline bool hasWord(const std::string& text, const std::string& word) {
    std::size_t pos = 0;
    while ((pos = text.find(word, pos)) != std::string::npos) {
        bool startOk =
            pos == 0 || text[pos - 1] == ' ' || text[pos - 1] == '\n' || text[pos - 1] == ';';
        std::size_t end = pos + word.size();
        bool endOk = end == text.size() || text[end] == ' ' || text[end] == '\n' ||
                     text[end] == '\r' || text[end] == ';';
        if (startOk && endOk) return true;
        pos = end;
    }
    return false;
}

inline std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace telvora::platform::test
