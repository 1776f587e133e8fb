// ASCII send and receive against shell peers on a pty, byte for byte: plain `head` for the
// send, a terminal with echo for the echo wait, a loop printing "> " after each line for
// the prompt wait, and printf for the receive.
#include "engine_fakes.h"
#include "platform/pty_pair.h"
#include "temp_dir.h"
#include "transfer/ascii_receiver.h"
#include "transfer/ascii_sender.h"
#include "transfer/file_list_source.h"
#include "transfer/receive_sink.h"
#include "transfer/serial_link.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <poll.h>

namespace telvora::test {
namespace {

using namespace telvora::transfer;
using namespace std::chrono_literals;

struct PtyRig {
    platform::PtyPair pty;
    platform::ChildProcess peer;
    SerialLink link{pty.master()};
    std::string beforeStart; // what the peer printed before it was ready

    // Starts a shell line in dir; it prints R when ready (its terminal set up).
    void start(const TempDir& dir, const std::string& script) {
        ASSERT_TRUE(pty.ok()) << pty.error();
        auto r = pty.startPeer({"env", "-C", dir.path().string(), "sh", "-c", script});
        ASSERT_TRUE(r.ok());
        peer = std::move(r.child);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (beforeStart.find('R') == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            waitReadable(50);
            std::array<std::uint8_t, 64> b{};
            const std::size_t n = pty.master().read(b);
            beforeStart.append(b.begin(), b.begin() + static_cast<long>(n));
        }
        ASSERT_NE(beforeStart.find('R'), std::string::npos) << "peer did not start";
    }
    void waitReadable(int ms) {
        pollfd p{pty.master().fd(), POLLIN, 0};
        ::poll(&p, 1, ms);
    }
    // Drives the engine as the program does: bytes in, pump, a tick every 55 ms.
    void run(Engine& engine, std::chrono::seconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        auto nextTick = std::chrono::steady_clock::now() + 55ms;
        std::array<std::uint8_t, 4096> in{};
        while (!engine.finished() && std::chrono::steady_clock::now() < end) {
            waitReadable(5);
            const std::size_t n = pty.master().read(in);
            if (n > 0) engine.feed({in.data(), n});
            engine.pump();
            if (std::chrono::steady_clock::now() >= nextTick) {
                engine.tick();
                nextTick += 55ms;
            }
        }
    }
    void waitPeer() {
        if (!peer.waitFor(10s)) peer.hangUp();
    }
};

const std::string kText = "first line\r\n\r\nsecond line\r\nlast\r\n";

TEST(AsciiPty, SendToHeadByteForByteWithLfDropped) {
    TempDir dir;
    writeFile(dir / "SEND.TXT", kText);
    const std::string expected = "first line\r\rsecond line\rlast\r";
    PtyRig rig;
    rig.start(dir, "printf R; head -c " + std::to_string(expected.size()) + " > out");
    FileListSource source(dir.path(), {"SEND.TXT"});
    RecordingReporter reporter;
    AsciiSendOptions o;
    o.discardLf = true;
    AsciiSender engine(rig.link, source, reporter, o);
    rig.run(engine);
    rig.waitPeer();
    EXPECT_EQ(engine.result(), Result::Complete);
    EXPECT_EQ(readFile(dir / "out"), expected);
}

TEST(AsciiPty, EchoWaitAgainstATerminalThatEchoes) {
    TempDir dir;
    writeFile(dir / "SEND.TXT", "echo me\nand me\n");
    PtyRig rig;
    rig.start(dir, "stty echo -echoctl; printf R; head -c 15 > out");
    FileListSource source(dir.path(), {"SEND.TXT"});
    RecordingReporter reporter;
    AsciiSendOptions o;
    o.charWait = AsciiSendOptions::Wait::Received;
    std::string shown;
    AsciiSender engine(rig.link, source, reporter, o,
                       [&](std::span<const std::uint8_t> b) { shown.append(b.begin(), b.end()); });
    rig.run(engine);
    rig.waitPeer();
    EXPECT_EQ(engine.result(), Result::Complete);
    EXPECT_EQ(readFile(dir / "out"), "echo me\nand me\n");
    // The last echo arrives after the send has ended.
    EXPECT_EQ(shown, "echo me\nand me") << "each character came back before the next left";
}

TEST(AsciiPty, PromptWaitAgainstALoopPrintingAPrompt) {
    TempDir dir;
    writeFile(dir / "SEND.TXT", "one\ntwo\nthree\n");
    PtyRig rig;
    // The prompt comes in two writes, the first a lone '>' (a false start).
    rig.start(dir, "printf R; while IFS= read -r l; do printf '%s\\n' \"$l\" >> out; "
                   "printf '>'; sleep 0.1; printf '>'; sleep 0.1; printf ' '; done");
    FileListSource source(dir.path(), {"SEND.TXT"});
    RecordingReporter reporter;
    AsciiSendOptions o;
    o.lineWait = AsciiSendOptions::Wait::Received;
    o.prompt = "> ";
    AsciiSender engine(rig.link, source, reporter, o);
    rig.run(engine);
    EXPECT_EQ(engine.result(), Result::Complete);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (readFile(dir / "out") != "one\ntwo\nthree\n" && std::chrono::steady_clock::now() < end)
        rig.waitReadable(20);
    rig.peer.hangUp();
    EXPECT_EQ(readFile(dir / "out"), "one\ntwo\nthree\n");
}

TEST(AsciiPty, ReceiveFromPrintfWithForceCrOnLfUntilEot) {
    TempDir dir;
    PtyRig rig;
    rig.start(dir, "printf R; sleep 0.2; printf 'AB\\r\\nC\\004after'");
    DownloadSink sink(dir.path(), false);
    RecordingReporter reporter;
    AsciiReceiveOptions o;
    o.forceCrOnLf = true;
    AsciiReceiver engine(rig.link, sink, reporter, FileInfo{"IN.TXT", {}, 0, 0}, o);
    rig.run(engine);
    rig.waitPeer();
    EXPECT_EQ(engine.result(), Result::Complete);
    EXPECT_EQ(readFile(dir / "IN.TXT"), "AB\r\n\nC");
}

} // namespace
} // namespace telvora::test
