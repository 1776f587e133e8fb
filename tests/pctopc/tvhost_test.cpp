// tvhost's settings from the installer's start lines, and its command handling fed with
// packets written by the client's codec (the two share only the CRC table).
#include "host_session.h"
#include "pctopc/listing.h"
#include "pctopc/packet.h"
#include "start_line.h"
#include "wire.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::tvhost;
namespace fs = std::filesystem;

// Each row is a start line and the fields expected from it: after the port and baud come the super
// password, the restricted password, the restricted directory and the modem answer command. With
// only one field after the baud, as in the COM4a row, that field is read as the answer command,
// and the answer command keeps its own commas, as "ATS0=1,,^M" shows. Baud suffixes are scaled:
// 115K gives 115200 and 19.2K gives 19200.
TEST(StartLine, ReadsWhatTheInstallerWrites) {
    struct Row {
        const char* line;
        const char* super;
        const char* restricted;
        const char* dir;
        const char* answer;
        std::uint32_t baud;
    };
    const Row rows[] = {
        {"HOSTARO COM1,2400,PLUMB,GATEKEEP,C:\\HOSTARO,ATE0V0S0=2^M\r", "PLUMB", "GATEKEEP",
         "C:\\HOSTARO", "ATE0V0S0=2^M", 2400},
        {"HOSTARO COM2,115K,SECRET,,\r", "SECRET", "", "", "", 115200},
        {"HOSTARO COM4a,19.2K,ATS0=2^M\r", "", "", "", "ATS0=2^M", 19200},
        {"HOSTARO COM3,9600\r", "", "", "", "", 9600},
        {"HOSTARO COM1,57.6K,A,B,,ATS0=1,,^M\r", "A", "B", "", "ATS0=1,,^M", 57600},
    };
    for (const auto& r : rows) {
        const auto s = parseStartLine(r.line);
        ASSERT_TRUE(s) << r.line;
        EXPECT_EQ(s->superPassword, r.super) << r.line;
        EXPECT_EQ(s->restrictedPassword, r.restricted) << r.line;
        EXPECT_EQ(s->restrictedDirectory, r.dir) << r.line;
        EXPECT_EQ(s->answerCommand, r.answer) << r.line;
        EXPECT_EQ(s->baud, r.baud) << r.line;
    }
    // A start line whose port is OFF, or whose program is not HOSTARO, yields no settings.
    EXPECT_FALSE(parseStartLine("HOSTARO OFF,ATS0=0^M\r"));
    EXPECT_FALSE(parseStartLine("COMMAND COM1,2400\r"));
    // ^M becomes a carriage return and ^^ a single caret.
    EXPECT_EQ(controlText("ATS0=0^M^^"), "ATS0=0\r^");
    // COMn maps to /dev/ttyS(n-1); a letter after the number is ignored, so COM4a is /dev/ttyS3.
    EXPECT_EQ(deviceForPort("COM2"), "/dev/ttyS1");
    EXPECT_EQ(deviceForPort("COM4a"), "/dev/ttyS3");
}

namespace {

// Feeds client-codec packets to a host session and reads its answers.
struct HostFixture : ::testing::Test {
    // Each test gets a fresh directory under the build tree, named after it and mapped as drive C,
    // and a session with the same passwords as the start lines used in the session tests.
    void SetUp() override {
        root = fs::path(TELVORA_BINARY_DIR) / "test-tmp" / "tvhost" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
        ASSERT_TRUE(disk.map('C', root));
        HostSettings s;
        s.superPassword = "PLUMB";
        s.restrictedPassword = "GATEKEEP";
        s.baud = 115200;
        session = std::make_unique<HostSession>(disk, s, DosPath{2, {}});
    }
    // Sends a command, ACKs every reply; returns the reply packets.
    std::vector<pctopc::Packet> exchange(pctopc::PacketType t, std::vector<std::uint8_t> data) {
        session->feed(pctopc::encodePacket(t, 0, data));
        std::vector<pctopc::Packet> got;
        // The 64-round limit stops a session that keeps answering.
        for (int round = 0; round < 64; ++round) {
            const auto out = session->takeOutput();
            bool any = false;
            pctopc::PacketReader r;
            for (const auto b : out)
                if (r.take(b) == pctopc::PacketReader::Event::Complete) {
                    got.push_back(r.packet());
                    any = true;
                }
            if (!any) break;
            session->feed(std::vector<std::uint8_t>{pctopc::kAck});
        }
        return got;
    }
    fs::path root;
    HostDisk disk;
    std::unique_ptr<HostSession> session;
};

} // namespace

// Before logon a command gets only a single packet of type 69, and the error report that follows
// carries the one byte 5. Logon answers a wrong password, the restricted one and the super one
// with three different packet types.
TEST_F(HostFixture, NothingBeforeLogonAndPrivilegeByPassword) {
    auto r = exchange(pctopc::PacketType::ListDirectory, pctopc::textData("*.*"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, 69); // ErrorPending
    r = exchange(pctopc::PacketType::ErrorReport, {});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data, std::vector<std::uint8_t>{5});
    EXPECT_EQ(exchange(pctopc::PacketType::Logon, pctopc::textData("NOPE"))[0].type, 50);
    EXPECT_EQ(exchange(pctopc::PacketType::Logon, pctopc::textData("GATEKEEP"))[0].type, 52);
    EXPECT_EQ(exchange(pctopc::PacketType::Logon, pctopc::textData("PLUMB"))[0].type, 53);
}

// 1500 empty files make a listing too long for one packet: it arrives as blocks numbered from 0,
// type 17 for every block but the last, which is type 10. The joined text stays within kListingMax
// and still parses with over 500 files.
TEST_F(HostFixture, LongListingsGoAsDataBlocksAndStayBounded) {
    for (int i = 0; i < 1500; ++i)
        std::ofstream(root / ("F" + std::to_string(i) + ".TXT"));
    exchange(pctopc::PacketType::Logon, pctopc::textData("PLUMB"));
    const auto r = exchange(pctopc::PacketType::ListDirectory, pctopc::textData("*.*"));
    ASSERT_GT(r.size(), 1u);
    std::vector<std::uint8_t> text;
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].block, i);
        EXPECT_EQ(r[i].type, i + 1 < r.size() ? 17 : 10);
        text.insert(text.end(), r[i].data.begin(), r[i].data.end());
    }
    EXPECT_LE(text.size(), pctopc::kListingMax);
    const auto l = pctopc::parseListing(text);
    EXPECT_EQ(l.directory, "C:\\");
    EXPECT_GT(l.files.size(), 500u);
    EXPECT_EQ(text.back(), '~'); // still well formed after the cut
}

// DOS names may hold the code page's letters (bytes 128..255). On the line they are code
// page 437 bytes, on the Linux disk UTF-8: "MÜNCHEN.TXT" is listed and fetched as
// "M\x9aNCHEN.TXT", "señor.txt" as "SE\xa4OR.TXT"; a name the code page cannot spell stays
// out of the listing.
TEST_F(HostFixture, NamesWithCodePageLettersAreListedAndFetched) {
    std::ofstream(root / u8"MÜNCHEN.TXT") << "bavaria";
    std::ofstream(root / u8"señor.txt") << "hola";
    std::ofstream(root / u8"日本.TXT") << "far";
    std::ofstream(root / "PLAIN.TXT") << "plain";
    exchange(pctopc::PacketType::Logon, pctopc::textData("PLUMB"));
    auto listed = exchange(pctopc::PacketType::ListDirectory, pctopc::textData("*.*"));
    ASSERT_FALSE(listed.empty());
    std::vector<std::uint8_t> text;
    for (const auto& p : listed)
        text.insert(text.end(), p.data.begin(), p.data.end());
    auto files = pctopc::parseListing(text).files;
    // Sorted so the check does not depend on listing order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"M\x9aNCHEN.TXT", "PLAIN.TXT", "SE\xa4OR.TXT"}));

    // Joins the data of every packet after the first, provided the first answers with wire::kGet;
    // any other first reply gives an empty string.
    auto fetched = [&](const std::string& name) {
        const auto r = exchange(pctopc::PacketType::GetFile, pctopc::textData(name));
        std::string data;
        if (r.empty() || r[0].type != wire::kGet) return data;
        for (std::size_t i = 1; i < r.size(); ++i)
            data.append(r[i].data.begin(), r[i].data.end());
        return data;
    };
    EXPECT_EQ(fetched("M\x9aNCHEN.TXT"), "bavaria");
    EXPECT_EQ(fetched("se\xa4or.TXT"), "hola"); // ASCII letters in any case
    EXPECT_EQ(fetched("PLAIN.TXT"), "plain");
}
