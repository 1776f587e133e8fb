// A new user's first start, set up without a question: the per-user folders, the settings
// file, a "Local shell" session and one session per serial device, each on a COM port the
// user had not mapped; and nothing written when the folders cannot be made. The devices
// are given (finding them is the ports dialog's test, over a fake sysfs).
#include "platform/ini_file.h"
#include "session/session_codec.h"
#include "session/session_file.h"
#include "session/session_limits.h"
#include "shell/first_start.h"
#include "shell/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora::shell {
namespace {

namespace fs = std::filesystem;

fs::path freshDir(const char* name) {
    const fs::path d = fs::temp_directory_path() / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

session::SessionRecord readRecord(const fs::path& file) {
    session::RecordBytes bytes;
    EXPECT_TRUE(session::ReadSessionImage(file.string(), bytes, nullptr).ok()) << file;
    return session::DecodeSessionRecord(bytes);
}

} // namespace

TEST(FirstStart, FoldersSettingsAndSessionsOnFreePorts) {
    const fs::path home = freshDir("tv-first-start");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const fs::path ini = home / "config/telvora.ini";
    fs::create_directories(ini.parent_path());
    // The user mapped COM2 by hand before: it stays, and a device on it keeps it.
    std::ofstream(ini) << "[Ports]\nCOM2=/dev/ttyUSB9\n";

    const FirstStart f = setUpFirstStart(
        ini.string(), loadSettingsFile(ini.string()),
        {"/bin/bash",
         {"/dev/serial/by-id/usb-FTDI-if00", "/dev/ttyUSB9", "/dev/ttyACM0", "/dev/ttyACM1"}});
    ASSERT_TRUE(f.ok) << f.reason;
    const fs::path data = home / "data/telvora";
    for (const char* sub : {"sessions", "downloads", "macros", "captures"})
        EXPECT_TRUE(fs::is_directory(data / sub)) << sub;
    EXPECT_EQ(f.sessions, (std::vector<std::string>{"Local shell.tsf", "usb-FTDI-if00.tsf",
                                                    "ttyUSB9.tsf", "ttyACM0.tsf"}));

    const ProgramSettings written = loadSettingsFile(ini.string());
    EXPECT_EQ(written.tfsDir.value_or(""), (data / "sessions").string());
    EXPECT_EQ(written.ports,
              (std::array<std::string, 4>{"exec:/bin/bash", "/dev/ttyUSB9",
                                          "/dev/serial/by-id/usb-FTDI-if00", "/dev/ttyACM0"}));
    const struct {
        const char* file;
        int port;
        int baudIndex;
        std::string notes;
    } expected[] = {{"Local shell.tsf", 0, 3, "Local shell"},
                    {"usb-FTDI-if00.tsf", 2, 9, "/dev/serial/by-id/usb-FTDI-if00"},
                    {"ttyUSB9.tsf", 1, 9, "/dev/ttyUSB9"},
                    {"ttyACM0.tsf", 3, 9, "/dev/ttyACM0"}};
    for (const auto& e : expected) {
        const session::SessionRecord r = readRecord(data / "sessions" / e.file);
        EXPECT_EQ(session::PortIndex(r), e.port) << e.file;
        EXPECT_EQ(session::BaudIndex(r), e.baudIndex) << e.file;
        EXPECT_EQ(session::Emulation(r), 4) << e.file; // VT-102
        EXPECT_EQ(r.connectLocal, 1) << e.file;
        EXPECT_EQ(session::TextOf(r.notes), e.notes) << e.file;
    }

    // A second run never replaces the user's session files.
    std::ofstream(data / "sessions" / "Local shell.tsf", std::ios::app) << "kept";
    const auto size = fs::file_size(data / "sessions" / "Local shell.tsf");
    EXPECT_TRUE(setUpFirstStart(ini.string(), {}, {"/bin/sh", {}}).ok);
    EXPECT_EQ(fs::file_size(data / "sessions" / "Local shell.tsf"), size);
}

TEST(FirstStart, FoldersThatCannotBeMadeWriteNothing) {
    const fs::path home = freshDir("tv-first-start-blocked");
    std::ofstream(home / "data") << "a file where the folder would go";
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const fs::path ini = home / "config/telvora.ini";
    const FirstStart f = setUpFirstStart(ini.string(), {}, {"/bin/bash", {}});
    EXPECT_FALSE(f.ok);
    EXPECT_NE(f.reason.find((home / "data").string()), std::string::npos) << f.reason;
    EXPECT_FALSE(fs::exists(ini));
}

} // namespace telvora::shell
