// Small stand-ins for the transfer framework's link, file source, file sink and reporter,
// for driving the ZModem engines in memory.
#pragma once
#include "transfer/engine_io.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace telvora::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The same seed gives the same bytes, so a failing test reproduces. Each byte keeps the low eight
// bits of one mt19937 output.
inline Bytes randomData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes d(n);
    for (auto& b : d)
        b = static_cast<std::uint8_t>(rng());
    return d;
}

// Collects what the engine writes; room() can be limited to test partial writes.
class MemoryLink : public base::Link {
public:
    // Every byte accepted by write, in order, until take() clears it.
    Bytes sent;
    // write accepts at most this many bytes per call, and room() reports the same value. SIZE_MAX
    // means no limit.
    std::size_t limit = SIZE_MAX; // bytes taken per write

    std::size_t write(std::span<const std::uint8_t> data) override {
        const std::size_t n = std::min(data.size(), limit);
        sent.insert(sent.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    std::size_t room() const override { return limit; }
    // Nothing is ever queued, so there is never output waiting and discardOutput has nothing to
    // drop.
    std::size_t pending() const override { return 0; }
    void discardOutput() override {}
    // Returns what was sent since the last take and leaves sent empty.
    Bytes take() { return std::exchange(sent, {}); }
};

struct MemoryFile {
    std::string name;
    Bytes data;
    std::int64_t mtime = 0;
};

class MemorySource : public transfer::FileSource {
public:
    std::vector<MemoryFile> files;
    // Index of the next file that openNext hands out. read uses the file before it, so read is
    // only valid after openNext has returned Opened.
    std::size_t next = 0;
    bool isOpen = false;
    std::optional<std::uint64_t> failReadAt; // a read at or past this offset fails
    std::vector<std::uint64_t> reads;        // offsets asked for

    explicit MemorySource(std::vector<MemoryFile> f = {}) : files(std::move(f)) {}
    Open openNext(transfer::FileInfo& info) override {
        if (next >= files.size()) return Open::End;
        const MemoryFile& f = files[next++];
        // The size comes from the data vector, so the announced size and what read serves agree.
        // The fourth field is always 0.
        info = {f.name, f.data.size(), f.mtime, 0};
        isOpen = true;
        return Open::Opened;
    }
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> buf) override {
        // The offset is recorded before the failure check, so reads lists failing reads too.
        reads.push_back(offset);
        if (failReadAt && offset >= *failReadAt) return std::nullopt;
        const Bytes& d = files[next - 1].data;
        // A read at or past the end returns 0 bytes rather than nullopt.
        if (offset >= d.size()) return 0;
        const std::size_t n = std::min<std::size_t>(buf.size(), d.size() - offset);
        std::memcpy(buf.data(), d.data() + offset, n);
        return n;
    }
    void close() override { isOpen = false; }
};

// Files by name, with the ZModem comparison of an existing file: same length and time
// complete; same time, other length resumed; otherwise replaced.
class MemorySink : public transfer::FileSink {
public:
    std::map<std::string, MemoryFile> files;
    // Every request that open received, including those that then failed.
    std::vector<Request> requests;
    // Name that write, position and close act on. open leaves it unchanged on failOpen and on
    // AlreadyComplete, so those calls then still act on the previous file.
    std::string current;
    bool failWrites = false;
    bool failOpen = false;

    Opened open(const Request& req) override {
        requests.push_back(req);
        Opened o;
        o.name = req.info.name;
        // On failOpen only the name is set; the outcome stays whatever Opened defaults to.
        if (failOpen) return o;
        auto it = files.find(o.name);
        // Example: the stored file has 100 bytes and mtime 5. A request with size 100 and mtime 5
        // is AlreadyComplete. Size 300 with mtime 5 resumes at offset 100. Mtime 6 falls through
        // and the file is replaced.
        if (req.checkExisting && it != files.end()) {
            o.existingLength = it->second.data.size();
            const bool sameTime = it->second.mtime == req.info.mtime;
            if (sameTime && req.info.size == it->second.data.size()) {
                o.outcome = Outcome::AlreadyComplete;
                return o;
            }
            if (sameTime) {
                o.outcome = Outcome::Resumed;
                o.offset = it->second.data.size();
                current = o.name;
                return o;
            }
        }
        // The replacement starts empty with mtime 0; only close sets its time.
        files[o.name] = {o.name, {}, 0};
        o.outcome = Outcome::Created;
        current = o.name;
        return o;
    }
    bool write(std::span<const std::uint8_t> data) override {
        if (failWrites) return false;
        // files[current] creates an empty entry if current names no file.
        Bytes& d = files[current].data;
        d.insert(d.end(), data.begin(), data.end());
        return true;
    }
    // at() throws if current names no file, for example before any open has succeeded.
    std::uint64_t position() const override { return files.at(current).data.size(); }
    bool close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) override {
        MemoryFile& f = files[current];
        // cutTo only shortens; a value at or beyond the current length leaves the data alone.
        if (cutTo && *cutTo < f.data.size()) f.data.resize(*cutTo);
        // An mtime of 0 keeps the stored time.
        if (mtime != 0) f.mtime = mtime;
        ++closes;
        return true;
    }
    // Counts every call to close, whatever its arguments.
    int closes = 0;
};

class RecordingReporter : public transfer::Reporter {
public:
    // Each status line as its id and extra text, in call order.
    std::vector<std::pair<int, std::string>> lines;
    std::vector<transfer::XferStatus> statuses;
    std::vector<transfer::FileInfo> begun;

    void statusLine(int id, std::string_view extra) override {
        lines.emplace_back(id, std::string(extra));
    }
    void xferStatus(transfer::XferStatus k) override { statuses.push_back(k); }
    void fileBegins(const transfer::FileInfo& info) override { begun.push_back(info); }
    // True if any status line with this id was reported.
    bool saw(int id) const {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.first == id; });
    }
    bool sawStatus(transfer::XferStatus k) const {
        return std::find(statuses.begin(), statuses.end(), k) != statuses.end();
    }
};

} // namespace telvora::test
