// B+ through the program's transfer controller, the host played by the test on the other
// end of an in-memory line: the terminal answers ENQ and hands DLE 'B' to a transfer; the
// '+' exchange ends in state 10 with no beep and the last result kept; a download after
// it ends with the beep and result 0; bytes the host sends after an end reach the terminal.
#include "platform/memory_line.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "transfer/bplus/bplus_engine.h"
#include "transfer/bplus/enq_autostart.h"
#include "transfer/receive_sink.h"
#include "transfer/transfer_controller.h"

#include "transfer/temp_dir.h"

#include <gtest/gtest.h>

#include <utility>

using namespace telvora;
using namespace telvora::transfer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The terminal: what the detector passes is kept; DLE 'B' starts a B+ transfer.
struct Terminal : comm::LineOwner {
    shell::Program* program = nullptr;
    bplus::EnqAutoStart* detector = nullptr;
    std::string text;
    std::size_t take(std::span<const std::uint8_t> b) override {
        for (std::size_t i = 0; i < b.size(); ++i) {
            const auto v = detector->see(b[i]);
            if (v.action == terminal::AutoStartAction::Claim) return i + 1;
            if (v.action == terminal::AutoStartAction::Pass)
                text.push_back(static_cast<char>(b[i]));
        }
        return b.size();
    }
    bool acceptsBytes() const override {
        return program->activity().state == shell::state::Terminal;
    }
};

// Titles of the progress windows opened.
struct Views : ProgressView {
    std::vector<std::string> titles;
    void open(const ProgressSnapshot& s) override { titles.push_back(s.title); }
    void update(const ProgressSnapshot&) override {}
    void close() override {}
};

struct Rig {
    std::shared_ptr<platform::MemoryLine> line = platform::MemoryLine::create();
    std::unique_ptr<platform::SerialPort> host = line->end(platform::MemoryLine::B, "host");
    test::FakeHost ui;
    shell::Program program{ui, shell::ProgramSettings{},
                           [this](const std::string&, const platform::LineSettings&) {
                               platform::OpenResult r;
                               r.port = line->end(platform::MemoryLine::A, "/dev/ttyS0");
                               return r;
                           }};
    TransferController controller{program};
    test::TempDir dir;
    bplus::LinkState state;
    bplus::UploadDirectory uploads{dir.path(), {}};
    bplus::DiskHostFiles files{dir.path(), uploads};
    bplus::Context context{state, files, {}};
    bplus::EnqAutoStart detector{state,
                                 {[this] {
                                      auto s = program.line()->settings();
                                      s.dataBits = 8;
                                      s.parity = platform::Parity::None;
                                      program.line()->configure(s);
                                  },
                                  [this](std::span<const std::uint8_t> b) { program.send(b); },
                                  [this] {
                                      TransferRequest r;
                                      r.protocol = Protocol::CisBPlus;
                                      r.direction = Direction::Receive;
                                      r.downloadDir = dir.path();
                                      r.bplus = &context;
                                      controller.start(r);
                                  }}};
    Terminal terminal;
    std::uint8_t digit = '0';

    Views views;

    Rig() {
        controller.setView(&views);
        terminal.program = &program;
        terminal.detector = &detector;
        program.setTerminalOwner(&terminal);
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.record.protocol = 0;
        program.applySession(c);
        program.pressToggle(base::Toggle::Start);
    }
    Bytes fromUs; // what the host has read
    void hostSends(const Bytes& b) {
        host->write(b);
        for (int i = 0; i < 20; ++i) {
            program.serviceLine();
            program.tick();
            Bytes got(4096);
            got.resize(host->read(got));
            fromUs.insert(fromUs.end(), got.begin(), got.end());
        }
    }
    void packet(std::string_view body) {
        digit = static_cast<std::uint8_t>('0' + (digit - '0' + 1) % 10);
        Bytes w;
        encodePacket(w, digit, Bytes(body.begin(), body.end()), state.check, state.quotes);
        hostSends(w);
    }
    Bytes heard() { return std::exchange(fromUs, {}); }
    // The terminal's text without the DLE that comes before each 'B' (no glyph).
    std::string shown() const {
        std::string t = terminal.text;
        std::erase(t, '\x10');
        return t;
    }
};

} // namespace

TEST(BplusController, ParameterExchangeEndsQuietlyThenADownloadBeeps) {
    Rig rig;
    rig.hostSends({'h', 'i', 0x05});
    EXPECT_EQ(rig.heard(), (Bytes{0x10, '+', '+', 0x10, '0'}));
    const Bytes plus{'+', 1, 1, 8, 1, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0, 2, 0, 1};
    rig.packet(std::string_view(reinterpret_cast<const char*>(plus.data()), plus.size()));
    EXPECT_TRUE(rig.controller.running());
    EXPECT_EQ(rig.program.activity().state, 411);
    rig.heard();
    rig.digit = '2';
    rig.hostSends({0x10, '2', 'o', 'k'}); // our '+' acknowledged, then terminal text
    EXPECT_FALSE(rig.controller.running());
    EXPECT_EQ(rig.program.activity().state, shell::state::Terminal);
    EXPECT_EQ(rig.ui.beeps, 0);
    EXPECT_EQ(rig.controller.resultCode(), 246); // no transfer, no result
    EXPECT_EQ(rig.shown(), "hiok");
    EXPECT_EQ(rig.program.line()->settings().dataBits, 8);
    ASSERT_TRUE(rig.state.negotiated);

    rig.packet("TDBFILE.TXT");
    EXPECT_EQ(rig.program.activity().state, 409);
    rig.packet("Nhello");
    rig.packet("TC");
    rig.hostSends({'!'});
    EXPECT_FALSE(rig.controller.running());
    EXPECT_EQ(rig.ui.beeps, 1);
    EXPECT_EQ(rig.controller.resultCode(), 0);
    EXPECT_EQ(test::readFile(rig.dir / "FILE.TXT"), "hello");
    EXPECT_EQ(rig.shown(), "hiok!");

    // Another exchange keeps the download's result.
    rig.packet(std::string_view(reinterpret_cast<const char*>(plus.data()), plus.size()));
    rig.hostSends({0x10, rig.state.digit});
    EXPECT_FALSE(rig.controller.running());
    EXPECT_EQ(rig.ui.beeps, 1);
    EXPECT_EQ(rig.controller.resultCode(), 0);

    // An upload the host asks for: its window says "Sending".
    test::writeFile(rig.dir / "UP.TXT", "up!");
    rig.digit = rig.state.digit;
    rig.packet("TUBUP.TXT");
    rig.hostSends({0x10, rig.state.digit}); // the data and T/C at once
    EXPECT_FALSE(rig.controller.running());
    EXPECT_EQ(rig.ui.beeps, 2);
    EXPECT_EQ(rig.controller.resultCode(), 0);
    EXPECT_EQ(rig.views.titles, (std::vector<std::string>{"Receiving File Using [CompuServe B+]",
                                                          "Sending File Using [CompuServe B+]"}));
}
