// A crafted remote whose listing names paths, drives and parent directories: none of
// them may become a local name, in a plain copy or in the subdirectory walk.
#include "fake_line.h"
#include "pctopc/file_manager.h"
#include "pctopc/results.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::pctopc;
namespace fs = std::filesystem;

namespace {

struct Recorder : FileManagerHost {
    std::vector<std::pair<int, std::string>> shown;
    bool ask(int, std::string_view) override { return true; }
    void show(int id, std::string_view extra) override {
        shown.emplace_back(id, std::string(extra));
    }
};

// Answers every command with ACK and a reply of its own type; listings are the crafted one.
void answerUntilIdle(test::FakeLine& line, HostaroLink& link, FileManager& fm,
                     const std::string& listing, std::vector<int>& typesSeen) {
    for (int round = 0; round < 200 && fm.running(); ++round) {
        link.pump();
        const std::size_t before = line.packets.size();
        line.takeWords();
        for (std::size_t i = before; i < line.packets.size(); ++i) {
            const Packet p = line.packets[i];
            typesSeen.push_back(p.type);
            link.feed(std::vector<std::uint8_t>{kAck});
            const bool list = p.type == static_cast<int>(PacketType::ListDirectory);
            link.feed(encodePacket(p.type, 0,
                                   list ? std::vector<std::uint8_t>(listing.begin(), listing.end())
                                        : std::vector<std::uint8_t>{}));
            link.pump();
            line.takeWords();
            fm.service();
        }
    }
}

} // namespace

TEST(HostileListing, RemoteNamesNeverBecomePathsHere) {
    const fs::path base = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "pctopc" / "hostile";
    fs::remove_all(base);
    fs::create_directories(base / "local");
    Listing crafted;
    crafted.directory = "C:\\";
    crafted.subdirs = {"..", "..\\..", "/TMP", "C:EVIL"};
    crafted.files = {"..\\EVIL.TXT", "../EVIL2.TXT", "/tmp/EVIL3", "C:EVIL4", ".."};
    const std::string text = formatListing(crafted);

    test::FakeLine line;
    HostaroLink link(line);
    Recorder host;
    FileManager fm(link, host, (base / "local").string());
    std::vector<int> types;
    link.logon("X"); // as the super user: the copy options apply
    link.pump();
    link.feed(std::vector<std::uint8_t>{kAck});
    link.feed(encodePacket(53, 0, {}));
    ASSERT_EQ(link.privilege(), 3);
    link.pump();
    line.takeWords();
    fm.open();
    answerUntilIdle(line, link, fm, text, types);
    ASSERT_EQ(fm.remote().files.size(), 5u);

    fm.remoteSelected = {crafted.files.begin(), crafted.files.end()};
    fm.options.includeSubdirs = true;
    fm.options.createSubdirs = true;
    ASSERT_TRUE(fm.copy(Side::Remote));
    answerUntilIdle(line, link, fm, text, types);
    EXPECT_FALSE(fm.running());
    // Files refused before anything was asked of the remote; subdirectories refused here.
    for (const int t : types) {
        EXPECT_NE(t, static_cast<int>(PacketType::GetFile));
        EXPECT_NE(t, static_cast<int>(PacketType::FileInfo));
    }
    EXPECT_EQ(fm.refusedNames(), 5 + 3); // each file, and each subdirectory but ".."
    EXPECT_TRUE(fs::is_empty(base / "local"));
    for (const char* n : {"EVIL.TXT", "EVIL2.TXT", "evil.txt", "evil2.txt"})
        EXPECT_FALSE(fs::exists(base / n)) << n;
    EXPECT_EQ(fm.localDir(), (base / "local").string());
}
