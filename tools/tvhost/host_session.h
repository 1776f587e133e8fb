// The host side of the link for one line: bytes in (feed), time in (tick, 55 ms), bytes
// out (takeOutput). It logs users on with the Super User and Restricted User passwords,
// runs every command against the served drives, and sends and receives files in
// 1024-byte blocks, each acknowledged. Failures are answered with ErrorPending and the
// DOS error code is handed over on the following ErrorReport request. Privileges and the
// restricted directory are enforced here, whatever the client believes.
#pragma once
#include "host_disk.h"
#include "start_line.h"
#include "wire.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace telvora::tvhost {

class HostSession {
public:
    HostSession(const HostDisk& disk, HostSettings settings, DosPath home);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    void feed(std::span<const std::uint8_t> bytes);
    void tick();
    // Bytes to write to the line (moved out).
    std::vector<std::uint8_t> takeOutput();

    int privilege() const { return level_; }
    const DosPath& cwd() const { return cwd_; }

private:
    enum class State : std::uint8_t {
        Idle,      // waiting for a command
        Replying,  // a reply packet is out; waiting for its ACK
        Receiving, // data blocks of a put are coming in
        Sending,   // data blocks of a get are going out
    };
    enum class After : std::uint8_t { Nothing, Receive, Send };

    void onByte(std::uint8_t b);
    void onFrame(const Frame& f);
    void onAckByte(std::uint8_t b);
    void command(const Frame& f);
    void receive(const Frame& f);

    void reply(std::uint8_t type, std::vector<std::uint8_t> data = {});
    void fail(int code);
    void sendFrame(std::vector<std::uint8_t> bytes);
    void control(std::uint8_t b) { out_.push_back(b); }
    void nextReply();
    void sendNextBlock();
    void closeFile(bool keep);
    void toIdle();

    // Commands.
    void logon(const std::string& password);
    void changeDirectory(const Frame& f);
    void list(const std::string& pattern);
    void fileInfo(const std::string& name);
    void makeDirectory(const std::string& name);
    void removeDirectory(const std::string& name);
    void deleteFile(const std::string& name);
    void rename(const std::string& text);
    void putFile(const Frame& f);
    void getFile(const Frame& f);

    // A name of the current directory (or a path, above level 1); error set when refused.
    Resolved name(const std::string& typed) const;
    bool superUser(int& code) const;

    const HostDisk& disk_;
    HostSettings settings_;
    DosPath home_, cwd_;
    std::optional<DosPath> restricted_;
    int level_ = 0;
    int pendingError_ = 0;

    State state_ = State::Idle;
    FrameCollector in_;
    std::vector<std::uint8_t> out_;
    std::deque<std::vector<std::uint8_t>> replies_; // frames still to send, in order
    std::vector<std::uint8_t> lastFrame_;
    After after_ = After::Nothing;
    std::uint16_t block_ = 0;    // next reply or data block number
    std::uint16_t expected_ = 0; // next block of a put
    int waitTicks_ = 0, retries_ = 0, quietTicks_ = 0;
    bool purging_ = false; // a damaged frame: dropping bytes until the line is quiet
    int timeoutTicks_ = 100;

    std::FILE* file_ = nullptr;
    std::string filePath_;
    bool fileIsNew_ = false;
    std::uint16_t fileDate_ = 0, fileTime_ = 0;
};

} // namespace telvora::tvhost
