// tvhost on a pty for whole sessions: a host directory served as drive C, a local
// directory for our side, the start line written as the installer writes it, and the
// link driven the way the program drives it: the program's receive service reads the
// line, the link has claimed the stream from it (as the running program's link does)
// and gives it back at the end; the link is pumped when the line has room and ticked
// every 55 ms, the file manager resumed when the link is done. Optionally the line runs
// through a relay paced to a line rate.
#pragma once
#include "comm/receive_service.h"
#include "line_relay.h"
#include "pctopc/file_manager.h"
#include "pctopc/link.h"
#include "platform/child_process.h"
#include "platform/pty_pair.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace telvora::test {

// base::Link over a SerialPort.
class PortLink : public base::Link {
public:
    explicit PortLink(platform::SerialPort& p) : port_(p) {}
    std::size_t write(std::span<const std::uint8_t> d) override;
    std::size_t room() const override { return 4096; }
    std::size_t pending() const override { return port_.pendingOut(); }
    void discardOutput() override { port_.flushOut(); }

private:
    platform::SerialPort& port_;
};

// Answers the file manager's questions from a script and records what it showed.
struct ScriptedHost : pctopc::FileManagerHost {
    bool answer = true;
    std::vector<std::pair<int, std::string>> asked, shown;
    bool ask(int id, std::string_view extra) override {
        asked.emplace_back(id, std::string(extra));
        return answer;
    }
    void show(int id, std::string_view extra) override {
        shown.emplace_back(id, std::string(extra));
    }
};

// Takes the received stream: the link's side of the claim, and the terminal's (which
// gets what nobody claimed, kept for a look).
class StreamTaker : public comm::LineOwner {
public:
    std::function<void(std::span<const std::uint8_t>)> onBytes;
    std::vector<std::uint8_t> kept;
    std::size_t take(std::span<const std::uint8_t> bytes) override {
        if (onBytes)
            onBytes(bytes);
        else
            kept.insert(kept.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
};

struct RigOptions {
    std::string name;                                              // test folder name
    std::string startLine = "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r"; // as the installer writes it
    std::uint32_t bytesPerSecond = 0;                              // 0 = unpaced
};

class HostRig {
public:
    explicit HostRig(const RigOptions& o);
    ~HostRig();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& hostDir() const { return hostDir_; }
    const std::filesystem::path& localDir() const { return localDir_; }

    pctopc::HostaroLink& link() { return *link_; }
    platform::SerialPort& port() { return *port_; }
    pctopc::FileManager& manager() { return *manager_; }
    ScriptedHost& questions() { return host_; }

    // Drives the line until done() is true (checked after each round) or the limit.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(60));
    // Logs on and waits for the answer; returns the link's result.
    int logon(const std::string& password);
    // Starts a link command and waits for its end; returns its result.
    int command(pctopc::PacketType type, std::vector<std::uint8_t> data);
    // Waits for the file manager's job to end; returns its result.
    int finishJob();
    // The line as the program's receive service has it: claimed by the link from the
    // rig's start until releaseLine (or the rig's end), the terminal's otherwise.
    const comm::ReceiveService& receive() const { return receive_; }
    void releaseLine() { receive_.release(&linkSide_); }
    // Bytes that reached the terminal (nobody had claimed the stream).
    const std::vector<std::uint8_t>& terminalBytes() const { return terminal_.kept; }
    // Reads what the line has now, through the receive service.
    void serviceLine();
    std::uint64_t bytesMoved(int direction) const {
        return relay_ ? relay_->bytesMoved(direction) : 0;
    }

private:
    std::string error_;
    std::filesystem::path base_, hostDir_, localDir_;
    platform::PtyPair hostSide_, ourSide_;
    std::unique_ptr<LineRelay> relay_;
    platform::ChildProcess tvhost_;
    std::unique_ptr<PortLink> line_;
    std::unique_ptr<pctopc::HostaroLink> link_;
    ScriptedHost host_;
    std::unique_ptr<pctopc::FileManager> manager_;
    comm::ReceiveService receive_;
    StreamTaker terminal_, linkSide_;
    platform::SerialPort* port_ = nullptr;
    int portFd_ = -1;
};

// tvhost serving DIR/host as drive C with the start line of DIR/BHOSTARO.BAT, for a whole
// program: the program opens the slave of a second pty (linePath), joined to tvhost's
// pty by a relay, optionally paced; both ends are raw from the start, as on a null-modem
// cable.
class HostLine {
public:
    HostLine(const std::filesystem::path& dir, std::uint32_t bytesPerSecond = 0);
    ~HostLine();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::string linePath() const { return ourSide_.slavePath(); }

private:
    std::string error_;
    platform::PtyPair hostSide_, ourSide_;
    std::unique_ptr<LineRelay> relay_;
    platform::ChildProcess tvhost_;
};

// True once the process holds path open (a peer is ready on its end of the line).
bool holdsOpen(pid_t pid, const std::string& path);

// Writes a file with the given bytes and a modification time (seconds since 1970).
void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& data,
               std::int64_t mtime = 0);
std::vector<std::uint8_t> readFile(const std::filesystem::path& p);
std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed);
std::int64_t mtimeOf(const std::filesystem::path& p);

} // namespace telvora::test
