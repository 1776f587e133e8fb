// A file played back as if it arrived on the line: the session runs on it without a
// port. Reads give the file's bytes in order; writes (answers, keys) go nowhere; the
// carrier is up until the whole file has been read.
#pragma once
#include "platform/serial_port.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace telvora::capture {

class PlaybackPort : public platform::SerialPort {
public:
    // nullptr when the file cannot be opened.
    static std::unique_ptr<PlaybackPort> open(const std::filesystem::path& file);
    ~PlaybackPort() override;

    std::size_t read(std::span<std::uint8_t> buf) override;
    std::size_t write(std::span<const std::uint8_t> data) override { return data.size(); }
    bool configure(const platform::LineSettings& s) override {
        settings_ = s;
        return true;
    }
    platform::LineSettings settings() const override { return settings_; }
    std::size_t pendingIn() const override;
    std::size_t pendingOut() const override { return 0; }
    void flushIn() override {} // the file is the session: nothing stale to drop
    void flushOut() override {}
    void setBreak(bool) override {}
    platform::ModemLines modemLines() const override;
    std::string name() const override { return "playback:" + path_.string(); }

    // Every byte of the file has been read (or reading it failed).
    bool ended() const { return ended_; }

private:
    explicit PlaybackPort(std::FILE* f, std::filesystem::path path)
        : file_(f), path_(std::move(path)) {}

    std::FILE* file_;
    std::filesystem::path path_;
    platform::LineSettings settings_;
    std::uint64_t size_ = 0;
    std::uint64_t done_ = 0;
    bool ended_ = false;
};

} // namespace telvora::capture
