// The program-driving built-ins that wait or talk to the line, over a program without
// windows: packets with their acknowledgements, repeats and time-outs; boxes and dialogs
// answered later, and an answer that comes after its macro ended; the names SENDFILE(
// and RECEIVEFILE( take; the display facts; RUN( without a shell.
#include "fake_program.h"
#include "pctopc/packet.h"

#include <filesystem>
#include <thread>

namespace telvora::test {
namespace {

namespace fs = std::filesystem;

// Encodes one packet with pctopc::encodePacket and returns its bytes as a string, so they can be
// appended to the fake line or compared with what the program sent.
std::string packet(std::uint8_t type, std::uint16_t block, const std::string& data) {
    const auto b = pctopc::encodePacket(
        type, block, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    return {b.begin(), b.end()};
}

// Each reading of the clock is 100 ms later: time-outs come after a few polls.
struct PacketRunner : ProgramRunner {
    // The clock adds 100 before each reading returns, so the first reading is 1100 and every later
    // poll sees time move on by a fixed step.
    std::uint64_t now = 1000;
    PacketRunner() {
        // The lambda captures this, so the runner must outlive any reading of the clock the
        // program makes.
        interp().program().setClock([this] { return now += 100; });
    }
    // Incoming bytes are appended to program.line, where the packet built-ins read what the peer
    // sent.
    void receive(const std::string& bytes) {
        program.line.insert(program.line.end(), bytes.begin(), bytes.end());
    }
};

// The expected text reads in order: PKTIME gives 1; the first RXPKT gives 1 and fills t = 17, n =
// 5, d$ = hello; the next two calls give 3 and 0; the loop then polls until a non-zero status, 2,
// while t and d$ keep the first packet's values.
TEST(Packets, ReceiveAcknowledgesRefusesBoundsAndTimesOut) {
    PacketRunner r;
    r.receive(packet(17, 0, "hello"));
    r.receive(packet(9, 5, "other block"));
    r.receive(packet(17, 0, std::string(300, 'L'))); // longer than a macro packet holds
    EXPECT_EQ(r.result("t = 0 n = 0 d$ = \"\" SHOW(PKTIME(300, 500)) "
                       "SHOW(RXPKT(t, n, d$)) SHOW(t) SHOW(n) PRINT(d$) "
                       "SHOW(RXPKT(t, n, d$)) SHOW(RXPKT(t, n, d$)) "
                       "k = RXPKT(t, n, d$) WHILE(k == 0) k = RXPKT(t, n, d$) WEND SHOW(k) "
                       "SHOW(t) PRINT(d$) END"),
              "1 1 17 5 hello 3 0 2 17 hello");
    // The replies the program wrote back on the line, checked byte for byte in the order written.
    EXPECT_EQ(r.program.sent, std::string("\x06\x18\x15\x18"));
    EXPECT_FALSE(r.program.holding); // the macro's end gave the stream back
}

// Each case scripts the peer's reply to every packet sent, then checks the settled status and how
// many times the same packet went out.
TEST(Packets, SendIsRepeatedUntilAnsweredAndClamped) {
    struct Case {
        const char* name;
        std::vector<char> replies; // one per packet sent; 0 = silence
        // The value TXPKTSTAT? settles on and then keeps.
        int status;
        // How many packets the program must have sent by the time the status settles.
        int sends;
    } cases[] = {
        {"acknowledged", {6}, 1, 1},           {"refused", {24}, 3, 1},
        {"nak then ack", {21, 6}, 1, 2},       {"silence", {0, 0, 0}, 2, 3},
        {"silence then ack", {0, 0, 6}, 1, 3},
    };
    for (const Case& c : cases) {
        PacketRunner r;
        std::size_t sends = 0;
        // The peer is called once per packet sent; a scripted non-zero reply lands on the line for
        // the next poll, while 0 or a send past the list leaves silence for the sender to time out
        // on.
        r.program.peer = [&](std::string_view) {
            if (sends < c.replies.size() && c.replies[sends])
                r.program.line.push_back(c.replies[sends]);
            ++sends;
        };
        // The macro polls TXPKTSTAT? until it is non-zero; the second read must give the same
        // status, so a settled status is not cleared by reading it.
        EXPECT_EQ(r.result("SHOW(PKTIME(300, 0)) TXPKT(17, 300, \"abc\") k = TXPKTSTAT? "
                           "WHILE(k == 0) k = TXPKTSTAT? WEND SHOW(k) SHOW(TXPKTSTAT?) END"),
                  "1 " + std::to_string(c.status) + " " + std::to_string(c.status))
            << c.name;
        // sends counts every call of the peer, including those answered with silence.
        EXPECT_EQ(int(sends), c.sends) << c.name;
        std::string expected;
        for (int i = 0; i < c.sends; ++i)
            expected += packet(17, 0, "abc"); // 300 asked, the 3 bytes there sent
        // A repeat resends the identical packet: block 0, the same three bytes.
        EXPECT_EQ(r.program.sent, expected) << c.name;
    }
}

// Without PKTIME first, RXPKT and TXPKTSTAT? both give 2 and TXPKT puts nothing on the line.
TEST(Packets, RefusedWithoutChannelOrSession) {
    PacketRunner r;
    EXPECT_EQ(
        r.result(
            "t = 0 n = 0 d$ = \"\" SHOW(RXPKT(t, n, d$)) SHOW(TXPKTSTAT?) TXPKT(1, 1, \"x\") END"),
        "2 2");
    // With no session started, PKTIME still gives 1, but receiving and the send status still give
    // 2.
    r.program.started = false;
    EXPECT_EQ(r.result("t = 0 n = 0 d$ = \"\" SHOW(PKTIME(300, 10)) SHOW(RXPKT(t, n, d$)) "
                       "SHOW(TXPKTSTAT?) END"),
              "1 2 2");
    // Neither run wrote anything to the line.
    EXPECT_EQ(r.program.sent, "");
}

// Each box or dialog hands the program an answer callback; run() returns while the macro waits,
// and each answer resumes it only as far as the next dialog.
TEST(Dialogs, AnsweredLaterWithoutBlockingTheMacroLoop) {
    ProgramRunner r;
    ASSERT_TRUE(r.start("k = ALERTCANCEL(\"Sure?\") SHOW(k) v$ = \"preset\" "
                        "k = INPUTDLG(v$, \"Name:\") SHOW(k) PRINT(v$) "
                        "k = INPUTDLG(v$, \"Again:\") SHOW(k) PRINT(v$) END"));
    r.run();
    EXPECT_EQ(r.program.asked, "Sure?");
    EXPECT_TRUE(r.interp().running());
    EXPECT_FALSE(r.interp().executing()); // waiting, not spinning
    // The box's answer, 2, becomes the value the macro shows for k.
    r.program.boxAnswer(2);
    r.run();
    EXPECT_EQ(r.program.asked, "Name:");
    // A 300-character answer is stored as 255 characters, and INPUTDLG gives 1.
    r.program.textAnswer(std::string(300, 'x'));
    r.run();
    r.program.textAnswer(std::nullopt); // Cancel keeps the variable
    r.run();
    EXPECT_FALSE(r.interp().running());
    EXPECT_EQ(r.out, (std::vector<std::string>{"2", "1", std::string(255, 'x'), "0",
                                               std::string(255, 'x')}));
}

TEST(Dialogs, AnAnswerAfterItsMacroEndedIsDropped) {
    ProgramRunner r;
    ASSERT_TRUE(r.start("k = ALERTCANCEL(\"first\") SHOW(99) END"));
    r.run();
    // The first macro's answer callback is kept before that macro is stopped.
    auto late = r.program.boxAnswer;
    r.interp().stop();
    ASSERT_TRUE(r.start("k = ALERTCANCEL(\"second\") SHOW(k) END"));
    r.run();
    // Calling the stale callback while the second macro waits must neither resume it nor print
    // anything.
    late(1); // the first macro's box closes now
    EXPECT_FALSE(r.interp().executing());
    EXPECT_TRUE(r.out.empty());
    // Only the callback of the box now open drives the running macro.
    r.program.boxAnswer(2);
    r.run();
    EXPECT_EQ(r.out, (std::vector<std::string>{"2"}));
}

// A name in a directory that does not exist gives message 1504 and the dialog again; a usable name
// gives 1 and is stored in n$.
TEST(Dialogs, SaveAsAsksAgainWhenTheNameTakesNoFile) {
    const fs::path dir = testDir("save_as_dialog");
    ProgramRunner r;
    ASSERT_TRUE(r.start("n$ = \"x\" k = SAVEASDLG(\"Keep\", n$) SHOW(k) PRINT(n$) END"));
    r.run();
    r.program.textAnswer((dir / "missing" / "a.txt").string());
    r.run();
    EXPECT_EQ(r.messages(), (std::vector<int>{1504}));
    EXPECT_TRUE(r.interp().running()); // asked again
    const std::string good = (dir / "a.txt").string();
    r.program.textAnswer(good);
    r.run();
    EXPECT_EQ(r.out, (std::vector<std::string>{"1", good}));
    EXPECT_FALSE(fs::exists(good)); // proved, then removed
}

// Names are split on spaces, a run of spaces counting as one; on a send the first name's directory
// part becomes the directory, with backslashes turned to slashes, while on a receive every
// directory part is dropped and a name left as ".." gives no name.
TEST(Transfers, NamesTheMacroGives) {
    struct Case {
        const char* text;
        bool send;
        const char* directory;
        std::vector<std::string> names;
    } cases[] = {
        {"a.txt b.txt  c.txt", true, "", {"a.txt", "b.txt", "c.txt"}},
        {"/srv/out/a.txt b.txt", true, "/srv/out", {"a.txt", "b.txt"}},
        {"C:\\OUT\\A.TXT", true, "C:/OUT", {"A.TXT"}},
        {"/a.txt", true, "/", {"a.txt"}},
        {"got.bin", false, "", {"got.bin"}},
        {"../../etc/passwd", false, "", {"passwd"}},
        {"dir/..", false, "", {}},
    };
    for (const Case& c : cases) {
        const macro::MacroTransfer t = macro::TransferOfText(c.text, c.send);
        EXPECT_EQ(t.directory, c.directory) << c.text;
        EXPECT_EQ(t.names, c.names) << c.text;
    }
}

// Traced from the cases: 8, 10 and 12 give width, height and depth, 4 and 6 the sizes in
// millimetres, 88 and 90 the two resolutions; 24 gives -1 at 24 bits, 104 gives 0, 14 gives 1, and
// the unknown 999 and -1 give 0.
TEST(Windows, DisplayFactsAndFreeMemory) {
    macro::ScreenFacts s;
    s.width = 1920, s.height = 1080, s.depth = 24, s.dpiX = 96, s.dpiY = 120;
    s.widthMm = 510, s.heightMm = 290;
    const std::pair<int, int> cases[] = {{8, 1920}, {10, 1080}, {12, 24},  {4, 510},
                                         {6, 290},  {88, 96},   {90, 120}, {24, -1},
                                         {104, 0},  {14, 1},    {999, 0},  {-1, 0}};
    for (auto [index, value] : cases)
        EXPECT_EQ(macro::ScreenCapability(s, index), value) << index;
    // At 8 bits, index 24 reports 256 where at 24 bits it reported -1.
    s.depth = 8;
    EXPECT_EQ(macro::ScreenCapability(s, 24), 256);
    EXPECT_GT(macro::FreeMemoryBytes(), 0);
}

// The arguments are words for the program, never text for a shell: the ';' stays in
// the file name and no second command runs.
TEST(Windows, RunStartsAProgramWithoutAShell) {
    const fs::path dir = testDir("run_program");
    ProgramRunner r;
    // The three words hold a space inside quotes, a ';' and a "$(...)", each of which a shell
    // would act on.
    const std::string args = "'" + (dir / "one two").string() + "' " + (dir / "x;touch").string() +
                             " " + (dir / "y$(id)").string();
    // RUN gives 33 for a program it started and 2 for one it could not find.
    EXPECT_EQ(r.result("SHOW(RUN(\"touch\", \"" + args +
                       "\", 1)) "
                       "SHOW(RUN(\"no-such-program-here\", \"\", 1)) END"),
              "33 2");
    auto made = [&] {
        return fs::exists(dir / "one two") && fs::exists(dir / "x;touch") &&
               fs::exists(dir / "y$(id)");
    };
    for (int i = 0; i < 500 && !made(); ++i) // the detached child's work, bounded
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(made());
    // No file named "x" means the ';' never split the word into a second command.
    EXPECT_FALSE(fs::exists(dir / "x"));
}

} // namespace
} // namespace telvora::test
