// The automation server and client on a private session bus (ctest runs this program under
// dbus-run-session): shells reach a running telvora with busctl and gdbus, a conversation
// answers only the connection that opened it, and a macro in this telvora drives a second
// telvora process with the client keywords.
#include "app/app_test_support.h"
#include "app/program_wiring.h"
#include "automation/dbus/bus_names.h"
#include "automation/dbus/dbus_automation.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "macro/tmc_format.h"
#include "shell/ui/main_window.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::runUntil;

// The bus dbus-run-session started for this program, never the user's.
bool onPrivateBus() {
    // Counts as no bus when the address is unset or names a /nonexistent/ path; otherwise the
    // session connection must also be up.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && !std::strstr(address, "/nonexistent/") &&
           QDBusConnection::sessionBus().isConnected();
}

// Removes whatever an earlier run left, so each test starts from an empty directory under the
// build tree's test-home/automation.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(TELVORA_BINARY_DIR) / "test-home" / "automation" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// exitCode stays -1 when the tool crashed or never ended normally; out holds standard output only.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// A shell tool run while this program keeps serving the bus.
ToolRun runTool(const QString& program, const QStringList& args) {
    // The wait pumps this program's event loop through runUntil instead of blocking in
    // waitForFinished, so the calls the tool makes back to this program get answered while it
    // runs.
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted(10000)) << program.toStdString() << " is not installed";
    EXPECT_TRUE(runUntil([&] { return p.state() == QProcess::NotRunning; }, 20000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString()};
}

// args starts with the D-Bus signature (for example "ss") followed by the values; busctl prints
// the reply as type letters and values, such as "b true".
ToolRun busctl(const QString& dest, const QString& method, const QStringList& args) {
    return runTool("busctl", QStringList{"--user", "call", dest, automation::bus::kPath,
                                         automation::bus::kInterface, method} +
                                 args);
}

// A call on another connection, answered while this program's loop runs.
QDBusMessage callOn(QDBusConnection& c, const QString& dest, const QString& method,
                    const QVariantList& args) {
    // The call is asynchronous with a 10 second timeout while runUntil keeps the loop turning for
    // up to 20 seconds; an error reply comes back as a message too, so callers check its type.
    QDBusMessage m = QDBusMessage::createMethodCall(dest, automation::bus::kPath,
                                                    automation::bus::kInterface, method);
    m.setArguments(args);
    QDBusPendingCall p = c.asyncCall(m, 10000);
    EXPECT_TRUE(runUntil([&] { return p.isFinished(); }, 20000));
    return p.reply();
}

// A main window as telvora builds it, with a session on an exec: line whose peer writes
// the first bytes it receives to got.txt.
struct Window {
    // Applies a session named bus.tsf on the local connection without starting it, so the port
    // opens only when a command starts the session.
    explicit Window(const fs::path& dir)
        : window(settingsFor(dir), (dir / "telvora.ini").string()) {
        session::CurrentSession c;
        c.record.connectLocal = 1;
        c.fileName = "bus.tsf";
        window.program().applySession(c);
    }
    static shell::ProgramSettings settingsFor(const fs::path& dir) {
        shell::ProgramSettings s;
        s.tfsDir = dir.string();
        s.macroDir = dir.string();
        // The peer keeps exactly the first five bytes it receives in got.txt, then echoes
        // everything after them.
        s.ports[0] = "exec:sh -c \"head -c 5 > " + (dir / "got.txt").string() + "; exec cat\"";
        return s;
    }
    shell::MainWindow window;
    // Declared after window, so it is constructed after the window it takes by reference.
    app::ProgramWiring wiring{window};
};

TEST(AutomationBus, ShellsRunCommandsAndReadItemsInARunningTelvora) {
    ASSERT_TRUE(onPrivateBus()) << "run under dbus-run-session";
    const fs::path dir = freshDir("shells");
    Window w(dir);
    ASSERT_TRUE(w.wiring.automation().onBus());
    const QString me = w.wiring.automation().bus()->instanceName();

    // A leading space keeps the text from parsing, so Run answers false; the lower-case form with
    // trailing words is accepted and opens the port.
    EXPECT_EQ(busctl(me, "Run", {"ss", "", " [START]"}).out, "b false\n");
    EXPECT_EQ(busctl(me, "Run", {"ss", "", "[start] now"}).out, "b true\n");
    EXPECT_TRUE(w.window.program().port());
    // gdbus through the well-known name, with the text in control notation.
    EXPECT_EQ(runTool("gdbus", {"call", "--session", "--dest", automation::bus::kService,
                                "--object-path", automation::bus::kPath, "--method",
                                "org.telvora.Automation.Run", "system", "[SENDTXT(hell^J)x)"})
                  .out,
              "(true,)\n");
    // Five bytes arrive: ^J becomes a newline and the SENDTXT argument ends at the first ')', so
    // the trailing "x)" is never sent.
    EXPECT_TRUE(runUntil([&] { return readAll(dir / "got.txt").size() == 5; }, 20000));
    EXPECT_EQ(readAll(dir / "got.txt"), "hell\n");

    // TOPICS names the System topic and the session file upper-cased.
    EXPECT_EQ(busctl(me, "Read", {"ss", "", "TOPICS"}).out, "s \"System,BUS.TSF\"\n");
    EXPECT_EQ(busctl(me, "Read", {"ss", "", "status"}).out,
              "s \"bus.tsf,NO MACRO,CONNECTED,CAPTURE OFF,PRINTER OFF,TERMINAL\"\n");
    // Item 1000 is the session notes; the write lands in the record of the running program.
    EXPECT_EQ(busctl(me, "Write", {"sss", "", "1000", "notes by busctl"}).out, "b true\n");
    EXPECT_EQ(session::TextOf(w.window.program().session().record.notes), "notes by busctl");
    // The logon password is set directly, and reading it as item 1003 must fail with a nonzero
    // exit and never show the text.
    session::SetText(w.window.program().session().record.logonPassword, "l0gon");
    const ToolRun secret = busctl(me, "Read", {"ss", "", "1003"});
    EXPECT_NE(secret.exitCode, 0);
    EXPECT_EQ(secret.out.find("l0gon"), std::string::npos);
    // Run, Read and Write each leave no conversation open.
    EXPECT_EQ(w.wiring.automation().engine().conversations(false), 0u);

    // A macro by plain name from the macro directory, never by a path.
    auto compiled = [](const fs::path& file, const char* source) {
        // ASSERT inside the lambda only returns from the lambda, which is why it returns void.
        const macro::CompileResult m = macro::compileMacro(source);
        ASSERT_TRUE(m.ok());
        ASSERT_EQ(macro::writeTmcFile(file.string(), m.macro), macro::WriteError::None);
    };
    compiled(dir / "ok.tmc", "PUTGLOBALINT(4, 42) END");
    // Placed in the parent of the macro directory, so only a path containing ".." could reach it.
    compiled(dir.parent_path() / "outside.tmc", "PUTGLOBALINT(5, 1) END");
    auto& interp = w.wiring.macros().interpreter();
    EXPECT_EQ(busctl(me, "Run", {"ss", "", "[MACRO(OK.TMC)"}).out, "b true\n");
    EXPECT_TRUE(runUntil([&] { return interp.program().globalInts[4] == 42; }, 20000));
    EXPECT_TRUE(runUntil([&] { return !interp.running(); }, 20000));
    // Run still answers true for the path form, yet no macro starts and global 5 keeps its zero.
    EXPECT_EQ(busctl(me, "Run", {"ss", "", "[MACRO(../outside.tmc)"}).out, "b true\n");
    EXPECT_FALSE(interp.running());
    EXPECT_EQ(interp.program().globalInts[5], 0);
}

TEST(AutomationBus, AConversationAnswersOnlyTheConnectionThatOpenedIt) {
    ASSERT_TRUE(onPrivateBus()) << "run under dbus-run-session";
    Window w(freshDir("strangers"));
    ASSERT_TRUE(w.wiring.automation().onBus());
    const QString me = w.wiring.automation().bus()->instanceName();
    // Held in an optional so the owner's connection object can be destroyed in the middle of the
    // test.
    auto owner =
        std::make_optional(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "owner"));
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stranger");
    ASSERT_TRUE(owner->isConnected() && stranger.isConnected());

    // Initiate answers with the conversation number, which must be nonzero to be usable.
    const QDBusMessage opened = callOn(*owner, me, "Initiate", {"Telvora", "System"});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage);
    const uint conv = opened.arguments().value(0).toUInt();
    ASSERT_NE(conv, 0u);
    // Every operation the stranger tries on the owner's conversation gets the kNotYours error, and
    // none of them takes effect.
    for (const auto& [method, args] : std::initializer_list<std::pair<QString, QVariantList>>{
             {"Execute", {conv, "[NEW]"}},
             {"Request", {conv, "TOPICS"}},
             {"Poke", {conv, "1000", "taken over"}},
             {"Terminate", {conv}}}) {
        SCOPED_TRACE(method.toStdString());
        const QDBusMessage r = callOn(stranger, me, method, args);
        EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(r.errorName(), automation::bus::kNotYours);
    }
    EXPECT_NE(session::TextOf(w.window.program().session().record.notes), "taken over");
    const QDBusMessage mine = callOn(*owner, me, "Request", {conv, "TOPICS"});
    // The Request reply carries two arguments: whether it succeeded and the item's text.
    ASSERT_EQ(mine.arguments().size(), 2);
    EXPECT_TRUE(mine.arguments()[0].toBool());
    EXPECT_EQ(mine.arguments()[1].toString(), "System,BUS.TSF");

    // The owner leaves the bus: its conversation ends with it.
    EXPECT_EQ(w.wiring.automation().engine().conversations(false), 1u);
    // Dropping the object and closing the named connection makes the owner leave the bus; the
    // engine is given up to 20 seconds to end its conversation.
    owner.reset();
    QDBusConnection::disconnectFromBus("owner");
    EXPECT_TRUE(
        runUntil([&] { return w.wiring.automation().engine().conversations(false) == 0; }, 20000));
    QDBusConnection::disconnectFromBus("stranger");
}

// The second telvora: its own settings file, and the macro a topic starts in its macro
// directory.
struct SecondTelvora {
    // Writes a settings file pointing both directories at dir, and a server macro that waits until
    // A$ is set, puts "seen " plus A$ into B$, then loops forever so it keeps running.
    explicit SecondTelvora(const fs::path& dir) {
        std::ofstream(dir / "second.ini")
            << "[Telvora]\nTfsDir=" << dir.string() << "\nMacroDir=" << dir.string() << "\n";
        const macro::CompileResult m = macro::compileMacro(R"(
            A$ = "" B$ = ""
            WHILE(LEN(A$) == 0)
            WEND
            B$ = "seen " + A$
            spin:
            GOTO spin
            END)");
        EXPECT_TRUE(m.ok());
        EXPECT_EQ(macro::writeTmcFile((dir / "server.tmc").string(), m.macro),
                  macro::WriteError::None);
        // The second process's errors appear on this program's stderr.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TELVORA_EXE,
                      {"--config", QString::fromStdString((dir / "second.ini").string())});
    }
    // The server macro never ends on its own, so the process is killed and then reaped.
    ~SecondTelvora() {
        process.kill();
        process.waitForFinished(10000);
    }
    // Matches the instance name the second process registers; it is meaningful only once the
    // process has started and has a pid.
    QString name() const {
        return automation::bus::kInstancePrefix + QString::number(process.processId());
    }
    QProcess process;
};

TEST(AutomationBus, AMacroInOneTelvoraDrivesAnother) {
    ASSERT_TRUE(onPrivateBus()) << "run under dbus-run-session";
    const fs::path dir = freshDir("two");
    SecondTelvora second(dir);
    ASSERT_TRUE(second.process.waitForStarted(10000));
    auto* bus = QDBusConnection::sessionBus().interface();
    // Waits until the second process holds its instance name, so the client's DDEINIT has a
    // partner.
    ASSERT_TRUE(runUntil([&] { return bus->isServiceRegistered(second.name()).value(); }, 30000));

    Window w(freshDir("two-client"));
    // The macro pokes and reads back the notes, tries STOP, opens the macro topic, hot-links W$ to
    // B$ and pokes A$ so the server's loop goes on.
    const macro::CompileResult m = macro::compileMacro(R"(
        V$ = "" W$ = ""
        C = DDEINIT("Telvora", "System")
        PUTGLOBALINT(0, C)
        PUTGLOBALINT(1, DDEPOKE(C, "1000", "notes from afar"))
        PUTGLOBALINT(2, DDEREQ(C, V$, "1000"))
        PUTGLOBALSTR(0, V$)
        PUTGLOBALINT(3, DDEEXEC(C, "[STOP]"))
        D = DDEINIT("", "SERVER.TMC")
        PUTGLOBALINT(4, D)
        PUTGLOBALINT(5, DDEADVISE(D, W$, "b$"))
        PUTGLOBALINT(6, DDEPOKE(D, "A$", "hello"))
        WHILE(LEN(W$) == 0)
        WEND
        PUTGLOBALSTR(1, W$)
        DDETERM(D)
        DDETERM(C)
        END)");
    ASSERT_TRUE(m.ok());
    auto& interp = w.wiring.macros().interpreter();
    ASSERT_TRUE(interp.startCompiled(m.macro, "client.tmc"));
    EXPECT_TRUE(runUntil([&] { return !interp.running(); }, 60000));
    const auto& g = interp.program();
    // C is conversation 1 and D is 2; STOP answers 0 because no session runs there; W$ carries the
    // server's reply to the poked A$.
    EXPECT_EQ(g.globalInts[0], 1); // the other telvora; this one is never its own partner
    EXPECT_EQ(g.globalInts[1], 1);
    EXPECT_EQ(g.globalInts[2], 1);
    EXPECT_EQ(g.globalStrings[0], "notes from afar");
    EXPECT_EQ(g.globalInts[3], 0); // no session started there
    EXPECT_EQ(g.globalInts[4], 2);
    EXPECT_EQ(g.globalInts[5], 1);
    EXPECT_EQ(g.globalInts[6], 1);
    EXPECT_EQ(g.globalStrings[1], "seen hello");
    // Both DDETERM calls leave no conversation counted.
    EXPECT_EQ(w.wiring.automation().engine().conversations(true), 0u);
}

} // namespace
} // namespace telvora
