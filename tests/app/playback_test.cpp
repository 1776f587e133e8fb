// File > Playback File in the main window as telvora wires it: a captured file chosen in
// the REPLAY dialog goes through the receive path onto the screen without any port, and
// the session ends with the file.
#include "window_session.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

using test::runUntil;

TEST(Playback, CapturedFileShowsOnTheScreenAndEndsTheSession) {
    // COM1 names a device that does not exist: playback must not open it.
    test::WindowSession s("tv-playback", "/dev/nonexistent-telvora-port");
    std::ofstream(s.dir / "cap" / "BBS.C12", std::ios::binary)
        << "\x1b[2J\x1b[1;1HPlayed \x1b[1mback\x1b[0m\r\nsecond line\r\n\x1b[6n";
    s.program().applySession(s.current);
    auto answered = test::answerNextDialog([](dialogs::BuiltDialog& d) {
        EXPECT_EQ(d.listItems(100), std::vector<std::string>{"BBS.C12"});
        d.setText(111, "BBS.C12");
    });
    bool started = false;
    auto& program = s.program();
    program.sessionStarted.add([&] { started = true; });
    s.window->command(shell::cmd::PlaybackFile);
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(started);
    EXPECT_TRUE(runUntil([&] { return !program.toggles().on(base::Toggle::Start); }, 20000))
        << "the session ends with the file";
    const std::string screen = s.screen();
    EXPECT_EQ(screen.substr(0, screen.find('\n')), "Played back");
    EXPECT_NE(screen.find("second line"), std::string::npos) << screen;
    EXPECT_FALSE(s.wiring->playback().playing());
    EXPECT_EQ(program.activity().state, shell::state::Idle);
}

} // namespace
} // namespace telvora
