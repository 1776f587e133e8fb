// Kermit the way the running program starts it: File > Send and File > Receive hand a
// request to the program's transfer controller, which claims the line, runs the engine
// from the line and the tick, and gives the line back. The line is an "exec:" line to
// C-Kermit on a pty, serviced when its descriptor has data, ticked every 55 ms.
#include "platform/exec_port.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "support/screen_stand_in.h"
#include "temp_dir.h"
#include "transfer/transfer_controller.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>

using namespace telvora;
using namespace telvora::transfer;

namespace {

using Screen = test::ScreenStandIn;

// The program with its session started on "exec:" + command, a local line.
struct Running {
    test::FakeHost host;
    shell::Program program;
    TransferController controller{program};
    Screen screen;
    pid_t peer = -1; // the program at the far end

    explicit Running(std::string command, int dataBits = 8)
        : program(host, shell::ProgramSettings{},
                  [this, command, dataBits](const std::string&, const platform::LineSettings& s) {
                      platform::LineSettings line = s;
                      line.dataBits = static_cast<std::uint8_t>(dataBits);
                      auto opened = platform::ExecPort::open(command, line);
                      if (auto* e = dynamic_cast<platform::ExecPort*>(opened.port.get()))
                          peer = e->pid();
                      return opened;
                  }) {
        screen.program = &program;
        program.setTerminalOwner(&screen);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        program.applySession(c);
        program.pressToggle(base::Toggle::Start);
    }

    // Services the line when its descriptor is ready and ticks every 55 ms, until the
    // transfer has ended or the limit passes.
    void runTransfer(std::chrono::seconds limit = std::chrono::seconds(120)) {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + limit;
        auto nextTick = clock::now() + std::chrono::milliseconds(55);
        while (controller.running() && clock::now() < end) {
            pollfd p{program.port() ? program.port()->fd() : -1, 0, 0};
            if (program.wantsRead()) p.events |= POLLIN;
            if (program.wantsWrite()) p.events |= POLLOUT;
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(nextTick - clock::now()).count();
            ::poll(&p, 1, static_cast<int>(std::max<long long>(0, wait)));
            while (program.serviceLine()) {
            }
            if (clock::now() >= nextTick) {
                program.tick();
                nextTick += std::chrono::milliseconds(55);
            }
        }
    }
};

std::string randomText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

TransferRequest kermitRequest(Direction d, const test::TempDir& dir,
                              std::vector<std::string> names = {}) {
    TransferRequest r;
    r.protocol = Protocol::Kermit;
    r.direction = d;
    r.transferDir = dir.path();
    r.downloadDir = dir.path();
    r.names = std::move(names);
    return r;
}

} // namespace

TEST(KermitController, FileSendToCKermit) {
    test::TempDir src, dst;
    const std::string a = randomText(50000, 1), b = "second\r\n";
    test::writeFile(src / "a.bin", a);
    test::writeFile(src / "b.txt", b);
    Running r("env -C " + dst.path().string() + " kermit -Y -q -i -r");
    ASSERT_TRUE(r.controller.start(kermitRequest(Direction::Send, src, {"a.bin", "b.txt"})));
    EXPECT_EQ(r.program.activity().state, 300);
    EXPECT_TRUE(r.program.lineClaimed());
    r.runTransfer();
    EXPECT_FALSE(r.controller.running());
    EXPECT_EQ(r.controller.resultCode(), 0);
    EXPECT_EQ(r.program.activity().state, 10);
    EXPECT_FALSE(r.program.lineClaimed());
    EXPECT_EQ(test::readFile(dst / "a.bin"), a);
    EXPECT_EQ(test::readFile(dst / "b.txt"), b);
    EXPECT_EQ(r.host.statuses.back(), "Transfer Complete - b.txt");
    EXPECT_EQ(r.screen.text, "") << "nothing of the transfer reached the terminal";
}

TEST(KermitController, FileReceiveFromCKermit) {
    test::TempDir src, dst;
    const std::string a = randomText(50000, 2);
    test::writeFile(src / "a.bin", a);
    Running r("env -C " + src.path().string() + " kermit -Y -q -i -P -s a.bin");
    ASSERT_TRUE(r.controller.start(kermitRequest(Direction::Receive, dst)));
    EXPECT_EQ(r.program.activity().state, 310);
    r.runTransfer();
    EXPECT_EQ(r.controller.resultCode(), 0);
    EXPECT_EQ(r.program.activity().state, 10);
    EXPECT_EQ(test::readFile(dst / "a.bin"), a);
}

// A session with 7 data bits and even parity keeps them for Kermit, which asks for
// eighth-bit prefixing: 8-bit data arrives whole.
TEST(KermitController, SevenBitSessionKeepsItsSettingsAndCarriesEightBitData) {
    test::TempDir src, dst;
    std::string all;
    for (int i = 0; i < 256 * 20; ++i)
        all.push_back(static_cast<char>(i));
    test::writeFile(src / "all.bin", all);
    Running r("env -C " + src.path().string() + " kermit -Y -q -i -P -p e -s all.bin", 7);
    ASSERT_TRUE(r.controller.start(kermitRequest(Direction::Receive, dst)));
    EXPECT_EQ(r.program.port()->settings().dataBits, 7);
    r.runTransfer();
    EXPECT_EQ(r.controller.resultCode(), 0);
    EXPECT_EQ(test::readFile(dst / "all.bin"), all);
}

// The program at the far end ends: its carrier drops, the program's carrier watch ends
// the transfer with 1315 and the partial file is kept.
TEST(KermitController, CarrierLossEndsWith1315) {
    test::TempDir src, dst;
    test::writeFile(src / "big.bin", randomText(3000000, 3));
    Running r("env -C " + src.path().string() + " kermit -Y -q -i -P -s big.bin");
    ASSERT_TRUE(r.controller.start(kermitRequest(Direction::Receive, dst)));
    bool killed = false;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(60);
    auto nextTick = clock::now();
    while (r.controller.running() && clock::now() < end) {
        pollfd p{r.program.port() ? r.program.port()->fd() : -1, POLLIN, 0};
        ::poll(&p, 1, 5);
        // The kill is looked at after every read: a fast peer keeps the line busy, and
        // draining it first would let the whole file through before the kill.
        while (r.program.serviceLine()) {
            if (!killed && r.controller.session()->snapshot().blockCount >= 50) {
                ASSERT_GT(r.peer, 0);
                ::kill(r.peer, SIGKILL);
                killed = true;
            }
        }
        if (clock::now() >= nextTick) {
            r.program.tick();
            nextTick += std::chrono::milliseconds(55);
        }
    }
    ASSERT_TRUE(killed);
    EXPECT_FALSE(r.controller.running());
    EXPECT_EQ(r.controller.resultCode(), 5);
    EXPECT_EQ(r.controller.lastMessage(), 1315);
    EXPECT_GT(std::filesystem::file_size(dst / "big.bin"), 0u);
}
