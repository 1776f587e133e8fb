// The automation engine over the loopback bus with the tick in the test's hands: the
// command parser, the server's items, commands and hot links against a real macro, the
// client keywords of one macro against another program's engine, and the rules that keep
// strangers, late answers and secrets out.
#include "automation/engine.h"
#include "automation/execute_command.h"
#include "automation/fake_program.h"
#include "automation/loopback.h"
#include "automation/macro_client.h"
#include "macro/macro_runner.h"

#include <gtest/gtest.h>

namespace telvora {
namespace {

using automation::CommandKind;
using automation::Engine;
using automation::LoopbackBus;
using test::FakeProgram;
using test::MacroRunner;

// One program: its side of the program, a macro interpreter and the engine over both.
// ALARM stands for "wait here" in the test macros; resume() goes on.
struct Party {
    Party() {
        automation::connectInterpreter(runner.interp(), engine);
        runner.interp().builtins().set(
            macro::Op::Alarm, [](macro::BuiltinCall&) { return macro::StepResult::Suspend; });
        program.toggles[base::Toggle::Start].disabled = false;
    }
    void resume() {
        runner.interp().resume();
        runner.run();
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick();
        runner.run();
    }
    FakeProgram program;
    MacroRunner runner;
    automation::InterpreterAccess access{runner.interp()};
    Engine engine{program, access};
};

// What a server sent to its partners.
struct Recorder : automation::Transport {
    void initiate(std::uint64_t, std::string_view, std::string_view) override {}
    void send(const automation::Outgoing&) override {}
    void advised(const automation::PartnerId& to, std::uint32_t, std::string_view item,
                 std::string_view value) override {
        updates.push_back(to + " " + std::string(item) + "=" + std::string(value));
    }
    void terminated(const automation::PartnerId& to, std::uint32_t conv) override {
        updates.push_back(to + " terminated " + std::to_string(conv));
    }
    std::vector<std::string> updates;
};

TEST(ExecuteCommand, EntriesByPrefixWithoutCaseAndArgumentsUpToTheirDelimiters) {
    struct Row {
        const char* text;
        CommandKind kind;
        bool wellFormed;
        const char* argument;
    } rows[] = {
        {"[start]", CommandKind::Start, true, ""},
        {"[START] now", CommandKind::Start, true, ""},
        {" [START]", CommandKind::None, false, ""},
        {"[STAR", CommandKind::None, false, ""},
        {"[capture OFF]", CommandKind::CaptureOff, true, ""},
        {"[SEND(2,x)", CommandKind::Send, false, ""},
        {"[SEND(1x)", CommandKind::Send, false, ""},
        {"[SEND(1,a.txt b.txt)", CommandKind::Send, true, "a.txt b.txt"},
        {"[SEND(0,a.txt", CommandKind::Send, false, ""},
        {"[RECEIVE(0,in.bin)", CommandKind::Receive, true, "in.bin"},
        {"[SENDTXT(abc)def)", CommandKind::SendText, true, "abc"},
        {"[SENDTXT(abc", CommandKind::SendText, false, ""},
        {"[OPEN(bbs.tsf,secret,2)", CommandKind::Open, true, "bbs.tsf"},
        {"[OPEN(bbs.tsf,secret,3)", CommandKind::Open, false, "bbs.tsf"},
        {"[OPEN(bbs.tsf,secret)", CommandKind::Open, false, "bbs.tsf"},
        {"[MACRO(Logon.TMC)", CommandKind::Macro, true, "Logon.TMC"},
        {"[SAVEAS(x.tsf", CommandKind::SaveAs, false, ""},
        {std::string_view("[HALT\0]", 7).data(), CommandKind::None, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const automation::ExecuteCommand c = automation::parseExecuteCommand(r.text);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.wellFormed, r.wellFormed);
        if (r.wellFormed) {
            EXPECT_EQ(c.kind == CommandKind::SendText ? c.text : c.name, r.argument);
        }
    }
    EXPECT_EQ(automation::parseExecuteCommand("[OPEN(bbs.tsf,pw,2)").password, "pw");
    EXPECT_EQ(automation::parseExecuteCommand("[OPEN(bbs.tsf,pw,2)").mode, 2);
}

TEST(AutomationServer, CommandsActOnTheProgramOnlyWhenTheirConditionsHold) {
    struct Row {
        const char* command;
        bool started;
        bool ok;
        const char* action; // what the program was asked, or what was sent
    } rows[] = {
        {"[start]", false, true, "press 2"},
        {"[START] now", false, true, "press 2"},
        {" [START]", false, false, ""},
        {"[START]", true, false, ""},
        {"[STOP]", true, true, "press 2"},
        {"[CAPTURE ON]", false, false, ""},
        {"[CAPTURE ON]", true, true, "press 0"},
        {"[HALT]", false, false, ""},
        {"[SEND(2,x)", true, false, ""},
        {"[SEND(1,a.txt b.txt)", true, true, "send 1 a.txt b.txt"},
        {"[SENDTXT(abc)def)", true, true, "abc"},
        {"[SENDTXT(abc)def)", false, false, ""},
        {"[OPEN(bbs.tsf,,1)", false, true, "open bbs.tsf 1"},
        {"[OPEN(bbs.tsf,,1)", true, false, ""},
        {"[NEW]", false, true, "new"},
        {"[MACRO(Logon.TMC)", false, true, "macro logon.tmc"},
        {"[SYSTEM]", false, true, "system"},
        {"[nonsense]", false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        Party p;
        p.program.toggles[base::Toggle::Start].on = r.started;
        p.program.toggles[base::Toggle::Capture].disabled = false;
        const std::uint32_t conv = p.engine.initiate("peer", "Telvora", "System");
        ASSERT_NE(conv, 0u);
        EXPECT_EQ(p.engine.execute("peer", conv, r.command).ok, r.ok);
        std::string did = p.program.sent;
        for (const auto& a : p.program.actions)
            did += a;
        EXPECT_EQ(did, r.action);
    }
}

TEST(AutomationServer, ItemsSettingsAndTheMacrosVariables) {
    Party p;
    const std::uint32_t sys = p.engine.initiate("peer", "", "system");
    ASSERT_NE(sys, 0u);
    auto read = [&](const char* item) {
        automation::Answer a = p.engine.request("peer", sys, item);
        return a.ok ? a.text : "<refused>";
    };
    EXPECT_EQ(read("TOPICS"), "System");
    EXPECT_EQ(read("sysitems"), "SysItems,Topics,Status");
    EXPECT_EQ(read("STATUS"), "NO SESSION,NO MACRO,NOT CONNECTED");
    EXPECT_EQ(read("A$"), "<refused>"); // no macro runs

    ASSERT_TRUE(p.runner.start("STATUS = 7 A$ = \"hi\" ALARM END", "test.tmc"));
    p.runner.run();
    p.program.sessionName = "bbs.tsf";
    EXPECT_EQ(read("STATUS"), "7");                       // the variable shadows the item
    EXPECT_EQ(read("TOPICS"), "System,BBS.TSF,test.tmc"); // the session upper-cased
    EXPECT_EQ(read("a$"), "hi");

    EXPECT_TRUE(p.engine.poke("peer", sys, "1000", "poked notes").ok);
    EXPECT_EQ(session::TextOf(p.program.record.notes), "poked notes");
    EXPECT_EQ(read("1000"), "poked notes");
    EXPECT_TRUE(p.engine.poke("peer", sys, "status", "  -12x").ok);
    EXPECT_EQ(p.runner.interp().intVariable("STATUS"), -12);
    EXPECT_TRUE(p.engine.poke("peer", sys, "A$", std::string(300, 'z')).ok);
    EXPECT_EQ(p.runner.interp().stringVariable("A$"), std::string(255, 'z'));
    EXPECT_EQ(read("nosuch"), "<refused>");

    // The session and logon passwords neither leave nor enter through automation.
    session::SetText(p.program.record.sessionPassword, "s3cret");
    session::SetText(p.program.record.logonPassword, "l0gon");
    for (const char* item : {"1001", "1003"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(read(item), "<refused>");
        EXPECT_FALSE(p.engine.poke("peer", sys, item, "x").ok);
    }
    EXPECT_EQ(session::TextOf(p.program.record.sessionPassword), "s3cret");
    EXPECT_EQ(session::TextOf(p.program.record.logonPassword), "l0gon");
}

TEST(AutomationServer, HotLinksSendEachChangeOfTheVariable) {
    Party p;
    Recorder sent;
    p.engine.setTransport(&sent);
    ASSERT_TRUE(p.runner.start("A$ = \"\" ALARM A$ = \"one\" A$ = \"one\" A$ = \"two\" "
                               "ALARM A$ = \"three\" ALARM END",
                               "test.tmc"));
    p.runner.run();
    const std::uint32_t sys = p.engine.initiate("peer", "Telvora", "");
    EXPECT_FALSE(p.engine.advise("peer", sys, "A$").ok); // only on the macro's topic
    const std::uint32_t mac = p.engine.initiate("peer", "Telvora", "TEST.TMC");
    ASSERT_NE(mac, 0u);
    EXPECT_FALSE(p.engine.advise("peer", mac, "NOSUCH$").ok);
    EXPECT_TRUE(p.engine.advise("peer", mac, "a$").ok);
    EXPECT_EQ(p.engine.hotLinks(), 1u);
    p.resume();
    EXPECT_EQ(sent.updates, (std::vector<std::string>{"peer A$=one", "peer A$=two"}));

    EXPECT_TRUE(p.engine.unadvise("peer", mac, "A$").ok);
    EXPECT_FALSE(p.engine.unadvise("peer", mac, "A$").ok);
    p.resume();
    EXPECT_EQ(sent.updates.size(), 2u); // nothing after the unadvise
    p.resume();
    EXPECT_FALSE(p.runner.interp().running());
}

TEST(AutomationServer, AConversationServesOnlyTheConnectionThatOpenedIt) {
    Party p;
    p.engine.setSelf("me");
    EXPECT_EQ(p.engine.initiate("me", "Telvora", "System"), 0u); // our own connection
    EXPECT_EQ(p.engine.initiate("peer", "Excel", "System"), 0u);
    EXPECT_EQ(p.engine.initiate("peer", "Telvora", "notes.txt"), 0u);
    const std::uint32_t conv = p.engine.initiate("peer", "Telvora", "System");
    ASSERT_NE(conv, 0u);
    for (const automation::Answer& a :
         {p.engine.execute("intruder", conv, "[START]"),
          p.engine.request("intruder", conv, "TOPICS"),
          p.engine.poke("intruder", conv, "1000", "x"), p.engine.advise("intruder", conv, "A$"),
          p.engine.terminate("intruder", conv)}) {
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.stranger);
    }
    EXPECT_TRUE(p.program.actions.empty());
    EXPECT_TRUE(p.engine.request("peer", conv, "TOPICS").ok);
    EXPECT_TRUE(p.engine.terminate("peer", conv).ok);
    EXPECT_FALSE(p.engine.request("peer", conv, "TOPICS").ok);

    // One call for shells leaves no conversation behind.
    EXPECT_TRUE(p.engine.runCommand("peer", "", "[START]").ok);
    EXPECT_EQ(p.engine.readItem("peer", "system", "TOPICS").text, "System");
    EXPECT_EQ(p.engine.conversations(false), 0u);
}

// Two programs on the loopback bus: a macro in one drives the other.
struct TwoPrograms : testing::Test {
    void SetUp() override {
        bus.join(":1.1", client.engine);
        bus.join(":1.2", server.engine);
    }
    // Runs the client's macro and the bus until neither has anything left to do.
    void settle() {
        do {
            client.runner.run();
            server.runner.run();
        } while (bus.deliver() > 0);
    }
    Party client, server;
    LoopbackBus bus;
};

TEST_F(TwoPrograms, AMacroDrivesTheOtherProgramWithEveryKeyword) {
    ASSERT_TRUE(server.runner.start("B$ = \"\" ALARM B$ = \"changed\" ALARM END", "server.tmc"));
    server.runner.run();
    ASSERT_TRUE(client.runner.start(R"(
        V$ = "" W$ = ""
        C = DDEINIT("Telvora", "System")
        SHOW(C)
        SHOW(DDEEXEC(C, "[START]"))
        SHOW(DDEREQ(C, V$, "TOPICS"))
        PRINT(V$)
        SHOW(DDEPOKE(C, "1000", "poked notes"))
        D = DDEINIT("", "server.tmc")
        SHOW(D)
        SHOW(DDEADVISE(D, W$, "b$"))
        ALARM
        PRINT(W$)
        SHOW(DDEUNADVISE(D, "nothing$"))
        SHOW(DDEINIT("Telvora", "nosuch.xyz"))
        DDETERM(C)
        ALARM
        END)"));
    settle();
    EXPECT_EQ(client.runner.out,
              (std::vector<std::string>{"1", "1", "1", "System,server.tmc", "1", "2", "1"}));
    EXPECT_EQ(server.program.actions, (std::vector<std::string>{"press 2"}));
    EXPECT_EQ(session::TextOf(server.program.record.notes), "poked notes");

    server.resume(); // B$ changes: the client's W$ follows
    settle();
    client.resume();
    settle();
    ASSERT_EQ(client.runner.out.size(), 8u);
    EXPECT_EQ(client.runner.out[7], "changed");

    // An item never advised sends nothing and ends with 3 at the deadline.
    client.tick(automation::kAnswerTicks - 1);
    EXPECT_EQ(client.runner.out.size(), 8u);
    client.tick(1);
    settle();
    // Nobody accepts the topic: 0 after the initiation's own deadline.
    client.tick(automation::kInitiateTicks);
    settle();
    EXPECT_EQ(client.runner.out, (std::vector<std::string>{"1", "1", "1", "System,server.tmc", "1",
                                                           "2", "1", "changed", "3", "0"}));
    EXPECT_EQ(server.engine.conversations(false), 1u); // DDETERM( ended C there

    // The macro's end ends D too; until the answer comes no initiation is answered.
    client.resume();
    EXPECT_FALSE(client.runner.interp().running());
    EXPECT_EQ(client.engine.pendingTerminations(), 1u);
    EXPECT_EQ(client.engine.initiate(":1.9", "Telvora", "System"), 0u);
    settle();
    EXPECT_EQ(client.engine.pendingTerminations(), 0u);
    EXPECT_EQ(server.engine.conversations(false), 0u);
    EXPECT_NE(client.engine.initiate(":1.9", "Telvora", "System"), 0u);
}

TEST_F(TwoPrograms, LateAndForeignAnswersFillNothing) {
    ASSERT_TRUE(client.runner.start(R"(
        V$ = ""
        C = DDEINIT("Telvora", "System")
        SHOW(DDEREQ(C, V$, "SYSITEMS"))
        PRINT(V$)
        SHOW(DDEREQ(C, V$, "TOPICS"))
        PRINT(V$)
        END)"));
    client.runner.run();
    bus.deliver(); // the conversation is made
    client.runner.run();
    // The first request waits on the bus past its deadline.
    ASSERT_EQ(bus.queued(), 1u);
    EXPECT_EQ(client.engine.waitingFor(), automation::ClientOp::Req);
    client.tick(automation::kAnswerTicks);
    EXPECT_EQ(client.runner.out, (std::vector<std::string>{"3", ""}));
    // The second request now waits; answers from a stranger with any token are dropped.
    for (std::uint64_t token = 0; token < 20; ++token)
        client.engine.answered(token, ":1.66", 1, "evil");
    settle(); // the late SYSITEMS answer arrives first and must not count
    EXPECT_EQ(client.runner.out, (std::vector<std::string>{"3", "", "1", "System"}));
    EXPECT_EQ(client.engine.droppedAnswers(), 21u);
}

TEST_F(TwoPrograms, OutstandingTerminationsAreGivenUpAfterTheirBound) {
    ASSERT_TRUE(client.runner.start("C = DDEINIT(\"\", \"\") END"));
    client.runner.run();
    bus.deliver(); // the server accepts; its answer is on the bus
    bus.deliver();
    client.runner.run();
    EXPECT_FALSE(client.runner.interp().running());
    EXPECT_EQ(client.engine.pendingTerminations(), 1u);
    // The termination is never delivered: the count still falls at the deadline.
    client.tick(automation::kAnswerTicks);
    EXPECT_EQ(client.engine.pendingTerminations(), 0u);
}

} // namespace
} // namespace telvora
