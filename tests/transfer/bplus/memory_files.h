// HostFiles in memory: existing downloads and files the host may ask for, by name.
#pragma once
#include "transfer/bplus/host_files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace telvora::test {

// Serves named byte vectors to the B+ engine. existing holds files read back sequentially, and
// uploads holds files sent by offset.
class MemoryHostFiles : public transfer::bplus::HostFiles {
public:
    std::map<std::string, std::vector<std::uint8_t>> existing, uploads;
    std::set<std::string> refused, asking;
    int existingReads = 0;
    bool failUploadReads = false;

    // Points open_ into the map and restarts reading at 0. The pointer stays valid while that
    // entry is not erased.
    std::optional<std::uint64_t> openExisting(std::string_view name) override {
        auto it = existing.find(std::string(name));
        if (it == existing.end()) return std::nullopt;
        open_ = &it->second;
        pos_ = 0;
        return open_->size();
    }
    // Counts every call, even with nothing open. It returns 0 once the end is reached.
    std::optional<std::size_t> readExisting(std::span<std::uint8_t> buf) override {
        ++existingReads;
        if (!open_) return std::nullopt;
        const std::size_t n = std::min(buf.size(), open_->size() - pos_);
        std::memcpy(buf.data(), open_->data() + pos_, n);
        pos_ += n;
        return n;
    }
    // The refused set is checked before asking, and both before the uploads lookup, so a name in
    // both sets is refused.
    Upload openUpload(std::string_view name, transfer::FileInfo& info) override {
        if (refused.count(std::string(name))) return Upload::Refused;
        if (asking.count(std::string(name))) return Upload::Asking;
        auto it = uploads.find(std::string(name));
        if (it == uploads.end()) return Upload::NotFound;
        upload_ = &it->second;
        info.name = it->first;
        info.size = it->second.size();
        return Upload::Opened;
    }
    std::optional<std::size_t> readUpload(std::uint64_t offset,
                                          std::span<std::uint8_t> buf) override {
        // With failUploadReads set, every read fails. An offset at or past the end yields 0 bytes.
        if (!upload_ || failUploadReads) return std::nullopt;
        if (offset >= upload_->size()) return 0;
        const std::size_t n = std::min<std::size_t>(buf.size(), upload_->size() - offset);
        std::memcpy(buf.data(), upload_->data() + offset, n);
        return n;
    }
    // Forgets both open files; pos_ is reset only by the next openExisting.
    void closeAll() override { open_ = upload_ = nullptr; }

private:
    std::vector<std::uint8_t>* open_ = nullptr;
    std::vector<std::uint8_t>* upload_ = nullptr;
    std::size_t pos_ = 0;
};

} // namespace telvora::test
