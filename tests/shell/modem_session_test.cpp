// The program's modem session with no window and no timer: the built-in modem as the
// port, its clock turned by 55 ms per dispatcher tick, and Program::tick the only thing
// that moves. The call is dialed, connects and is hung up in the dispatcher's modem
// states; the dialer reads the modem through a claim and gives the line back.
#include "comm/modem_sim/modem_port.h"
#include "shell/modem_session.h"
#include "shell/program.h"
#include "support/fake_host.h"
#include "support/screen_stand_in.h"

#include <gtest/gtest.h>
#include <set>

using namespace telvora;
using namespace telvora::shell;

TEST(ModemSession, DialsConnectsAndHangsUpOnDispatcherTicksAlone) {
    test::FakeHost host;
    std::int64_t nowMs = 0;
    comm::modem::ModemPort* modem = nullptr;
    Program program(
        host, ProgramSettings{}, [&](const std::string& dev, const platform::LineSettings& s) {
            auto port =
                std::make_unique<comm::modem::ModemPort>(dev, s, [&nowMs] { return nowMs; });
            modem = port.get();
            platform::OpenResult r;
            r.port = std::move(port);
            return r;
        });
    test::ScreenStandIn terminal;
    program.setTerminalOwner(&terminal);
    ModemSession modemSession(program);
    session::CurrentSession c;
    c.record.connectLocal = 0;
    session::SetText(c.record.dialNumber, "5551234");
    c.fileName = "DIAL.TSF";
    program.applySession(c);
    program.pressToggle(base::Toggle::Start);
    ASSERT_TRUE(program.toggles()[base::Toggle::Start].on);
    ASSERT_NE(modem, nullptr);
    ASSERT_TRUE(program.modemSession());

    std::set<int> states;
    auto tickUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            nowMs += 55;
            program.tick();
            states.insert(program.activity().state);
        }
        return done();
    };
    // While the dialer speaks with the modem it holds the line.
    ASSERT_TRUE(tickUntil([&] { return program.activity().state == state::AwaitConnect; }));
    EXPECT_TRUE(program.lineClaimed());
    ASSERT_TRUE(tickUntil([&] { return program.activity().state == state::Terminal; }));
    EXPECT_TRUE(states.contains(state::ModemInit1));
    EXPECT_TRUE(states.contains(state::Dial));
    EXPECT_EQ(program.activity().connection, ConnectionKind::Modem);
    EXPECT_EQ(modem->modem().dialCount("5551234"), 1);
    EXPECT_FALSE(program.lineClaimed()); // the terminal's at CONNECT
    EXPECT_TRUE(host.boxes.empty());

    // Stop hangs up through the modem's hang-up states, then closes the line.
    program.pressToggle(base::Toggle::Start);
    states.clear();
    ASSERT_TRUE(tickUntil([&] { return program.line() == nullptr; }));
    EXPECT_TRUE(states.contains(state::HangUp1) || states.contains(state::HangUp2));
    EXPECT_EQ(program.activity().state, state::Idle);
}
