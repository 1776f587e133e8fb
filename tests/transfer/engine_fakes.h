// In-memory stand-ins for an engine's link, files and reporter, for engine tests.
#pragma once
#include "transfer/engine_io.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace telvora::test {

using transfer::FileInfo;

// Collects what the engine writes; room() can be limited to test short writes.
class FakeLink : public base::Link {
public:
    // Every byte the engine wrote, accumulated across calls, so that take() can slice it.
    std::string sent;            // everything taken so far
    // Caps both a single write and the reported room. Setting it to 5, for example, makes a
    // 12-byte write take 5.
    std::size_t limit = 1 << 20; // bytes one write may take
    int discards = 0;
    std::uint16_t lineErrors = 0;

    std::size_t write(std::span<const std::uint8_t> data) override {
        const std::size_t n = std::min(data.size(), limit);
        sent.append(reinterpret_cast<const char*>(data.data()), n);
        return n;
    }
    std::size_t room() const override { return limit; }
    // Nothing is ever queued, so the engine never waits for output to drain.
    std::size_t pending() const override { return 0; }
    void discardOutput() override { ++discards; }
    // Returns the preset error count once and then clears it to zero.
    std::uint16_t takeLineErrors() override { return std::exchange(lineErrors, 0); }
    // What was sent since the last call.
    std::string take() {
        std::string s = sent.substr(taken_);
        taken_ = sent.size();
        return s;
    }

private:
    std::size_t taken_ = 0;
};

struct MemoryFile {
    std::string name;
    std::string data;
    std::int64_t mtime = 0;
};

// Send list in memory; a file whose name starts with '!' fails to open.
class MemorySource : public transfer::FileSource {
public:
    std::vector<MemoryFile> files;
    std::size_t next = 0;
    bool failReads = false;

    // next advances even for a '!' name, so the next call moves on to the following file. A failed
    // open leaves info's size and mtime untouched.
    Open openNext(FileInfo& info) override {
        if (next >= files.size()) return Open::End;
        current_ = &files[next++];
        info.name = current_->name;
        if (info.name.starts_with('!')) return Open::Failed;
        info.size = current_->data.size();
        info.mtime = current_->mtime;
        return Open::Opened;
    }
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> buf) override {
        // A read fails when failReads is set or after close.
        if (failReads || !current_) return std::nullopt;
        if (offset >= current_->data.size()) return 0;
        const std::size_t n = std::min<std::size_t>(buf.size(), current_->data.size() - offset);
        std::memcpy(buf.data(), current_->data.data() + offset, n);
        return n;
    }
    void close() override { current_ = nullptr; }

private:
    MemoryFile* current_ = nullptr;
};

// Received files in memory, by name; refuses names listed in refuse.
class MemorySink : public transfer::FileSink {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::int64_t> mtimes;
    std::vector<std::string> refuse;
    std::string current;
    bool open_ = false;
    bool failWrites = false;

    // Refused names get a default-constructed result. Any other open empties that name's previous
    // contents, so reopening a name overwrites it.
    Opened open(const Request& req) override {
        Opened o;
        if (std::find(refuse.begin(), refuse.end(), req.info.name) != refuse.end()) return o;
        current = req.info.name;
        files[current].clear();
        open_ = true;
        o.outcome = Outcome::Created;
        o.name = current;
        return o;
    }
    bool write(std::span<const std::uint8_t> data) override {
        if (failWrites) return false;
        files[current].append(reinterpret_cast<const char*>(data.data()), data.size());
        return true;
    }
    // std::map::at throws if no file has been opened yet.
    std::uint64_t position() const override { return files.at(current).size(); }
    bool close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) override {
        // Truncates only when the file is longer. For example, 1030 bytes cut to 1000 drops 30,
        // while 900 bytes stay as they are.
        if (cutTo && files[current].size() > *cutTo) files[current].resize(*cutTo);
        mtimes[current] = mtime;
        open_ = false;
        return true;
    }
};

class RecordingReporter : public transfer::Reporter {
public:
    std::vector<std::string> lines; // "1314 name"
    std::vector<transfer::XferStatus> statuses;
    void statusLine(int id, std::string_view extra) override {
        // For example, id 1314 with extra "name" becomes "1314 name", and with no extra it becomes
        // just "1314".
        lines.push_back(std::to_string(id) + (extra.empty() ? "" : " ") + std::string(extra));
    }
    void xferStatus(transfer::XferStatus k) override { statuses.push_back(k); }
};

} // namespace telvora::test
