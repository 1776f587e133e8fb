// telvora --run-macro as cron or CI runs it: the real binary, no display, a settings file
// and a session on an exec: line. The script waits for the host's prompt, answers it,
// takes a ZModem download from sz, reads XFER? during and after, stops and exits 0; a
// compile error, a macro that fails its load check (4050) and a fault while running
// (4050) exit 1 with the message on standard error; a dialog that needs an answer is
// cancelled.
#include "macro/compiler.h"
#include "macro/tmc_format.h"
#include "session/session_file.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
    int status = -1;
    std::string err;
};

// The binary under a generous time limit, so a hang fails instead of blocking the run.
Outcome runTelvora(const fs::path& dir, const std::string& args) {
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = "env -u DISPLAY -u QT_QPA_PLATFORM timeout 120 " +
                            std::string(TELVORA_EXE) + " " + args + " > /dev/null 2> " +
                            err.string();
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, readAll(err)};
}

struct RunMacro : testing::Test {
    fs::path dir = fs::temp_directory_path() / "tv-run-macro";
    fs::path ini = dir / "telvora.ini";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "down");
    }
    void writeSettings(const std::string& port) {
        std::ofstream(ini) << "[Telvora]\nTfsDir=" << dir.string()
                           << "\nDownLoadDir=" << (dir / "down").string()
                           << "\n[Ports]\nCOM1=" << port << "\n";
    }
    void writeSession(bool captureQuery = false) {
        session::SessionRecord r;
        r.connectLocal = 1;
        r.captureQuery = captureQuery ? 1 : 0;
        r.protocol = 7; // ZModem
        ASSERT_TRUE(session::WriteSessionFile((dir / "job.tsf").string(), r, {}, nullptr).ok());
    }
    std::string args(const std::string& macro) {
        return "--config " + ini.string() + " --run-macro " + (dir / macro).string() + " " +
               (dir / "job.tsf").string();
    }
};

TEST_F(RunMacro, DownloadScriptAgainstAnExecPeerExitsZero) {
    std::string data(100000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char((i * 131) ^ (i >> 7));
    std::ofstream(dir / "report.bin", std::ios::binary) << data;
    writeSettings("exec:sh -c \"stty raw -echo; printf 'login: '; read name; sz " +
                  (dir / "report.bin").string() + "; exec cat\"");
    writeSession();
    std::ofstream(dir / "job.tms")
        << "START\n"
           "PROMPT PWAIT(1, 300) PSTR(3, 2, \"login:\") PEND\n"
           "DO r = PROMPT? UNTIL(r)\n"
           "IF(r != 2) ALERT(\"no prompt\")\n"
           "SEND(\"guest^J\")\n"
           "seen = 0\n"
           "DO seen = XFER? UNTIL(seen)\n"
           "k = 1\n"
           "DO k = XFER? UNTIL(k != 1)\n"
           "ALERT(\"during \" + STRINT(seen) + \" after \" + STRINT(k))\n"
           "STOP\n"
           "END\n";
    const Outcome o = runTelvora(dir, args("job.tms"));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("telvora: during 1 after 0"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("no prompt"), std::string::npos) << o.err;
    EXPECT_EQ(readAll(dir / "down" / "report.bin"), data);
}

TEST_F(RunMacro, CompileErrorsAndFaultsExitNonZeroWithTheMessage) {
    writeSettings("exec:cat");
    writeSession();
    std::ofstream(dir / "bad.tms") << "x = 1\n"; // no END
    macro::CompileResult ok = macro::compileMacro("x = 1 END");
    ASSERT_TRUE(ok.ok());
    macro::CompiledMacro broken = ok.macro;
    broken.code.front() = 0x7fff; // no such instruction: the load check refuses it
    ASSERT_EQ(macro::writeTmcFile((dir / "broken.tmc").string(), broken), macro::WriteError::None);
    macro::CompiledMacro runsOff = ok.macro;
    runsOff.code.pop_back(); // END gone: the macro runs past its last instruction
    ASSERT_EQ(macro::writeTmcFile((dir / "runsoff.tmc").string(), runsOff),
              macro::WriteError::None);
    struct Case {
        const char* macro;
        const char* message;
    } cases[] = {
        {"bad.tms", "error 19"},
        {"broken.tmc", "Macro Halted"},
        {"runsoff.tmc", "Macro Halted"},
        {"missing.tmc", "Cannot open file"},
    };
    EXPECT_EQ(runTelvora(dir, "--run-macro").status, 2); // no file: a usage error
    for (const Case& c : cases) {
        const Outcome o = runTelvora(dir, args(c.macro));
        EXPECT_EQ(o.status, 1) << c.macro << ": " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.macro << ": " << o.err;
    }
}

// A session that asks for the capture file's name: nobody is there to answer, so the
// dialog is declined, capture stays off and the macro goes on to its end.
TEST_F(RunMacro, ADialogThatNeedsAnAnswerIsCancelledInsteadOfWaiting) {
    writeSettings("exec:cat");
    writeSession(true);
    std::ofstream(dir / "capture.tms") << "START\nCAPTURE(1)\nSEND(\"still here^M\")\nEND\n";
    const Outcome o = runTelvora(dir, args("capture.tms"));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("dialog CAPTURE needs an answer: cancelled"), std::string::npos) << o.err;
}

// Processor time (user + system) a running process has used, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = text.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The way the recorder and the examples wait for a prompt: a loop on PROMPT?. While the
// host says nothing the macro must leave the processor alone, and still see the prompt's
// time-out fire.
TEST_F(RunMacro, AMacroWaitingForAPromptLeavesTheProcessorIdle) {
    const fs::path marker = dir / "waiting";
    writeSettings("exec:sh -c \"read x; touch " + marker.string() + "; exec cat > /dev/null\"");
    writeSession();
    std::ofstream(dir / "wait.tms") << "START\n"
                                       "PROMPT PWAIT(1, 80) PSTR(2, 1, \"never sent\") PEND\n"
                                       "SEND(\"go^M\")\n"
                                       "DO r = PROMPT? UNTIL(r)\n"
                                       "ALERT(\"prompt \" + STRINT(r))\n"
                                       "STOP\n"
                                       "END\n";
    const fs::path err = dir / "stderr.txt";
    const std::string cfg = ini.string(), mac = (dir / "wait.tms").string(),
                      tsf = (dir / "job.tsf").string();
    const char* argv[] = {TELVORA_EXE, "--config",  cfg.c_str(), "--run-macro",
                          mac.c_str(), tsf.c_str(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, TELVORA_EXE, &fa, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(marker)) << readAll(err);
    // A window of the wait, measured: not a synchronisation.
    const double before = processorSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double used = processorSeconds(pid) - before;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(err);
    EXPECT_NE(readAll(err).find("telvora: prompt 1"), std::string::npos) << readAll(err);
    EXPECT_LT(used, 0.05 * 3) << "processor seconds in 3 s of waiting";
}

// The same ports as the window: a session on the built-in modem dials through the phone
// book of the settings file, and the macro sees the far end's banner after CONNECT.
TEST_F(RunMacro, DialsTheBuiltInModemThroughThePhoneBook) {
    writeSettings("modem:");
    std::ofstream(ini, std::ios::app)
        << "[Phone Book]\n555-1234=exec:sh -c \"echo WELCOME-TO-THE-BOARD; exec cat\"\n";
    session::SessionRecord r;
    r.connectLocal = 0;
    session::SetText(r.dialNumber, "555-1234");
    ASSERT_TRUE(session::WriteSessionFile((dir / "job.tsf").string(), r, {}, nullptr).ok());
    std::ofstream(dir / "dial.tms")
        << "PROMPT PWAIT(1, 600) PSTR(3, 2, \"WELCOME-TO-THE-BOARD\") PEND\n"
           "START\n"
           "DO r = PROMPT? UNTIL(r)\n"
           "IF(r == 2) ALERT(\"banner after \" + STRINT(ONLINE?))\n"
           "IF(r != 2) ALERT(\"no banner\")\n"
           "STOP\n"
           "END\n";
    const Outcome o = runTelvora(dir, args("dial.tms"));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("telvora: banner after 1"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Hardware is not Present"), std::string::npos) << o.err;
}

} // namespace
} // namespace telvora
