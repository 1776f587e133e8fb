// Whole runs of the real tvhostinst on a pseudo-terminal: each row of the table answers
// the prompts with keys, then checks the exit status, the two batch files byte for byte
// (and their mode), the copied HOSTARO.COM, what the screen said, and that the terminal
// got its mode back.
#include "pty_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using telvora::test::PtySession;

namespace {

// Keys as a terminal sends them.
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
// kUp, kF1 and kF5 all begin with the same byte as kEsc. The installer must take in each whole
// sequence and skip it rather than read its first byte as Esc and cancel; KeysAndCharacterFilters
// types all three where an Esc would end the run with status 3.
const std::string kUp = "\x1b[A";   // cursor key, CSI form
const std::string kF1 = "\x1bOP";   // function key, SS3 form
const std::string kF5 = "\x1b[15~"; // function key with a parameter
// Makes n DEL bytes, each meant to remove one character of the answer already filled in. For
// example, erase(7) on the default C:\HOSTARO leaves C:\, and erase(10) empties it.
std::string erase(int n) {
    return std::string(static_cast<std::size_t>(n), '\x7f');
}

// The keys typed at each question; "" for a question that must not be asked. A reply
// of a lone Esc ends the script there.
struct Replies {
    // A question whose reply has no kEnter, such as a menu digit or the modem's "n", is answered
    // by that key alone; the default kEnter takes whatever is offered.
    std::string directory = kEnter, port = kEnter, baud = kEnter;
    std::string superPassword = kEnter, restrictedPassword = kEnter, restrictedDir = kEnter;
    std::string modem = kEnter, answerCommand = kEnter, disableCommand = kEnter;
    std::string confirm = kEnter;
};

// A step with both signal and keys set sends the signal first and then the keys. The signal row
// leaves keys empty, so nothing is typed after it.
struct Step {
    std::string expect; // wait for this on the screen
    std::string keys;   // then type these
    int signal = 0;     // or send this signal
};

// Turns one round of Replies into steps in the order the installer asks. Prompts with an empty
// reply are left out, so the next wait looks for the following prompt instead.
std::vector<Step> questions(const Replies& r) {
    const std::pair<const char*, std::string> prompts[] = {
        {"installed:", r.directory},
        {"Press 1-6 or <Enter>: ", r.port},
        {"Press 1-8 or <Enter>: ", r.baud},
        {"Super User password: ", r.superPassword},
        {"Restricted User password: ", r.restrictedPassword},
        {"Restricted Directory Path.", r.restrictedDir},
        {"answering a modem?: <n/Y> ", r.modem},
        {"answer calls.", r.answerCommand},
        {"Hostaro is removed.", r.disableCommand},
        {"Is This Correct?  <n/Y> ", r.confirm},
    };
    std::vector<Step> steps;
    for (const auto& [prompt, keys] : prompts) {
        if (keys.empty()) continue;
        steps.push_back({prompt, keys});
        // Esc is the last step of the round; the installer is then expected to cancel, so no later
        // prompt is waited for.
        if (keys == kEsc) break;
    }
    return steps;
}

// Every run begins with the same opening screen. Each extra Replies is a further round of
// questions, as when the confirmation is answered "n".
std::vector<Step> session(std::initializer_list<Replies> rounds) {
    std::vector<Step> steps{{"You may press <Enter> to begin", kEnter}};
    for (const auto& r : rounds) {
        auto more = questions(r);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    return steps;
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p) << bytes;
}

// Paths in installDir are relative to the test's root. The drive C: seen by the installer is
// root/c (see arguments()), so "c/HOSTARO" is C:\HOSTARO.
struct Case {
    const char* name;
    std::vector<Step> steps;
    int exitStatus;              // minus a signal number for a signal
    const char* start = nullptr; // BHOSTARO.BAT, or nullptr: not written
    const char* stop = nullptr;  // EHOSTARO.BAT
    std::string shown = "";      // on the screen at the end
    std::string notShown = "";   // never on the screen
    const char* installDir = "c/HOSTARO";
    void (*prepare)(const fs::path& root) = nullptr;
    std::vector<std::string> args = {}; // "{root}" stands for the test's directory
};

// The answers appear in the order the questions are asked, comma-separated, and the line ends with
// a bare CR and no LF.
const char* const kDefaultStart = "HOSTARO COM1,2400,PLUMB,GATEKEEP,C:\\HOSTARO,ATE0V0S0=2^M\r";
const char* const kDefaultStop = "HOSTARO OFF,ATS0=0^M\r";

// With the Super User password erased, the start line drops both password fields and the directory
// field, even though "guest" was typed for the restricted password.
Replies superErased() {
    Replies r;
    r.superPassword = erase(5) + kEnter;
    r.restrictedPassword = erase(8) + "guest" + kEnter;
    return r;
}

// With the restricted password erased, the directory question must not be asked (""), yet the
// start line keeps an empty field for the password.
Replies restrictedErased() {
    Replies r;
    r.restrictedPassword = erase(8) + kEnter;
    r.restrictedDir = "";
    return r;
}

// A menu-style "n" needs no Enter. Neither command question may follow, and both batch lines lose
// their command part.
Replies noModem() {
    Replies r;
    r.modem = "n";
    r.answerCommand = r.disableCommand = "";
    return r;
}

// Cursor and function keys are skipped, BS and DEL both erase, "=" and "." do nothing
// in a path, a password stops at 8 characters, a modem command takes "&", ",", "=",
// "^" but not the blank or what a batch line would take as redirection or a variable.
Replies keysAndFilters() {
    // Traced: Up is skipped, erase(7) leaves C:\, "tv.=1" keeps t, v and 1, F1 is skipped, and x
    // is typed and then erased by BS, giving C:\TV1 (c/TV1).
    Replies r;
    r.directory = kUp + erase(7) + "tv.=1" + kF1 + "x\b" + kEnter;
    // F5 is skipped, 9 is outside 1-6 and ignored, and 3 picks COM3 with no Enter needed. On the
    // next line, Up is skipped and 8 picks 115K.
    r.port = kF5 + "9" + "3";
    r.baud = kUp + "8";
    // PLUMB is five characters. Of "secret:\9x" only the first eight, secret:\, fit, and they are
    // stored uppercased as SECRET:\.
    r.superPassword = erase(5) + "secret:\\9x" + kEnter;
    // Six erasures empty the directory field only because its default is now the six-character
    // C:\TV1 chosen above, not C:\HOSTARO.
    r.restrictedDir = erase(6) + kEnter;
    // The default ATE0V0S0=2^M is twelve characters. The case expects the later text to be the
    // answer, so Enter on the emptied field must not end the question; the blank, %, < > and | are
    // dropped and the rest is uppercased.
    r.answerCommand = erase(12) + kEnter + "at&c1s0=1,^m %<>|" + kEnter;
    return r;
}

// Answering "n" at the end must restart from the defaults: the second round, all Enter, has to
// produce COM1 again and not the COM4 picked here.
Replies portFourThenNo() {
    Replies r;
    r.port = "4";
    r.superPassword = erase(5) + kEnter;
    r.confirm = "n";
    return r;
}

// The member pointer chooses which question gets the Esc; questions() then stops the script at
// that question.
Replies escAt(std::string Replies::*field) {
    Replies r;
    r.*field = kEsc;
    return r;
}

Replies directoryAnswer(const std::string& keys) {
    Replies r;
    r.directory = keys + kEnter;
    return r;
}

// A path entry stops at 80 characters; a start line longer than DOS reads is warned about.
const std::string kLongDir = "C:\\" + std::string(77, 'D');
const std::string kLongInstallDir = "c/" + std::string(77, 'D');
const std::string kLongStart =
    "HOSTARO COM1,2400,PLUMB,GATEKEEP," + kLongDir + ",ATE0V0S0=2S7=60^M\r";

Replies longAnswers() {
    Replies r;
    r.directory = erase(7) + std::string(90, 'd') + kEnter;
    // Erasing two characters removes ^M, leaving ATE0V0S0=2 to which S7=60^M is appended.
    r.answerCommand = erase(2) + "s7=60^m" + kEnter;
    return r;
}

// Each row gives the expected exit status and batch file bytes (nullptr means the file must not
// exist), text that must and must not have been on screen, the directory to check, and an optional
// setup run before the installer starts.
const Case kCases[] = {
    {"EnterAtEveryQuestion", session({Replies{}}), 0, kDefaultStart, kDefaultStop,
     "Hostaro is installed in C:\\HOSTARO", "WARNING"},
    {"SuperUserPasswordErased", session({superErased()}), 0, "HOSTARO COM1,2400,ATE0V0S0=2^M\r",
     kDefaultStop, "WARNING: with no Super User password anyone who calls gets full access"},
    {"RestrictedUserPasswordErased", session({restrictedErased()}), 0,
     "HOSTARO COM1,2400,PLUMB,,C:\\HOSTARO,ATE0V0S0=2^M\r", kDefaultStop, "",
     "Restricted Directory Path"},
    {"NoModem", session({noModem()}), 0, "HOSTARO COM1,2400,PLUMB,GATEKEEP,C:\\HOSTARO\r",
     "HOSTARO OFF\r", "", "answer calls"},
    {"KeysAndCharacterFilters", session({keysAndFilters()}), 0,
     "HOSTARO COM3,115K,SECRET:\\,GATEKEEP,,AT&C1S0=1,^M\r", kDefaultStop, "COM3:", "", "c/TV1"},
    {"NoAtConfirmationAsksAgainFromTheDefaults", session({portFourThenNo(), Replies{}}), 0,
     kDefaultStart, kDefaultStop, "COM1:"},
    {"EscAtATextQuestionWritesNothing", session({escAt(&Replies::superPassword)}), 3, nullptr,
     nullptr, "Installation cancelled."},
    {"EscAtAMenuWritesNothing", session({escAt(&Replies::baud)}), 3, nullptr, nullptr,
     "Installation cancelled."},
    {"SignalEndsItAndRestoresTheTerminal",
     {{"You may press <Enter> to begin", kEnter},
      {"installed:", kEnter},
      {"Press 1-6 or <Enter>: ", "", SIGTERM}},
     -SIGTERM},
    {"MissingHostaroCom", session({Replies{}}), 1, kDefaultStart, kDefaultStop,
     "Cannot Find HOSTARO.COM in ", "Hostaro is installed", "c/HOSTARO",
     [](const fs::path& root) { fs::remove(root / "a/HOSTARO.COM"); }},
    {"UncreatableDirectory", session({directoryAnswer(erase(7) + "block\\hostaro")}), 1, nullptr,
     nullptr, "C:\\BLOCK\\HOSTARO Directory Cannot Be Made!", "Coping", "c/BLOCK/HOSTARO",
     [](const fs::path& root) { writeFile(root / "c/BLOCK", "a file, not a directory"); }},
    {"LongAnswersAreCutAndALongLineIsWarnedAbout", session({longAnswers()}), 0, kLongStart.c_str(),
     kDefaultStop, "would be 131 characters long", "", kLongInstallDir.c_str()},
    {"BatchFileCannotBeWritten", session({Replies{}}), 1, kDefaultStart, nullptr,
     "Cannot Create File -C:\\HOSTARO\\EHOSTARO.BAT", "Coping", "c/HOSTARO",
     [](const fs::path& root) { fs::create_directories(root / "c/HOSTARO/EHOSTARO.BAT/x"); }},
    {"UnmappedDrive", session({directoryAnswer(erase(10) + "q:\\x")}), 1, nullptr, nullptr,
     "Drive Q: stands for no directory here; name one with --drive Q=DIRECTORY."},
    {"ExistingDirectoryInOtherCaseIsUsedAndBatchModeTightened", session({Replies{}}), 0,
     kDefaultStart, kDefaultStop, "", "", "c/hostaro",
     [](const fs::path& root) {
         // A lowercase hostaro directory already exists. The installer must use it rather than
         // make HOSTARO, and replace the old 0644 batch file with the new bytes at mode 0600.
         fs::create_directory(root / "c/hostaro");
         writeFile(root / "c/hostaro/BHOSTARO.BAT", "old");
         chmod((root / "c/hostaro/BHOSTARO.BAT").c_str(), 0644);
     }},
    {"DefaultsFileNamedOnTheCommandLine",
     session({restrictedErased()}),
     0,
     "HOSTARO COM1,2400,SESAME,,C:\\HOSTARO,ATE0V0S0=2^M\r",
     kDefaultStop,
     "",
     "PLUMB",
     "c/HOSTARO",
     [](const fs::path& root) {
         // Tests a comment line, a key with leading blanks, a lowercase value that comes out
         // uppercased as SESAME, and an empty value that leaves the restricted password field
         // empty.
         writeFile(root / "other.ini",
                   "; ours\n[defaults]\n superuserpassword = sesame\nRestrictedUserPassword=\n");
     },
     {"--defaults", "{root}/other.ini"}},
    {"BadDefaultsFile",
     {},
     2,
     nullptr,
     nullptr,
     "bad.ini: SuperUserPassword: a password is at most 8",
     "",
     "c/HOSTARO",
     [](const fs::path& root) {
         // "PL=UMB" is rejected with status 2 before any prompt, which is why this row has no
         // steps.
         writeFile(root / "bad.ini", "[Defaults]\nSuperUserPassword=PL=UMB\n");
     },
     {"--defaults", "{root}/bad.ini"}},
};

// GoogleTest calls this to print a failing parameter, so only the case's name appears rather than
// the whole row.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Reads in binary so that comparisons are byte for byte; a file that cannot be opened reads as an
// empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class InstallerSession : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, giving each test its own directory; TearDown removes
        // it.
        std::string templ = (fs::temp_directory_path() / "tvhostinst-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
        // root/a is passed as --source and holds the program to copy; root/c stands for drive C:.
        fs::create_directories(root_ / "a");
        fs::create_directories(root_ / "c");
        writeFile(root_ / "a/HOSTARO.COM", program_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The fixed options come first. In each case argument only the first "{root}" is replaced; 6
    // is its length.
    std::vector<std::string> arguments(const Case& c) const {
        std::vector<std::string> args{"--drive", "C=" + (root_ / "c").string(), "--source",
                                      (root_ / "a").string()};
        for (std::string a : c.args) {
            if (auto at = a.find("{root}"); at != std::string::npos)
                a.replace(at, 6, root_.string());
            args.push_back(a);
        }
        return args;
    }

    // For a nullptr the path must not be a regular file, though it may exist as something else, as
    // in BatchFileCannotBeWritten.
    void expectFile(const fs::path& p, const char* bytes, unsigned mode) {
        if (!bytes) {
            EXPECT_FALSE(fs::is_regular_file(p)) << p;
            return;
        }
        EXPECT_EQ(readFile(p), bytes) << p;
        expectMode(p, mode);
    }

    // Only the permission bits are compared. The ASSERT returns from this helper alone when stat
    // fails, and the test goes on.
    void expectMode(const fs::path& p, unsigned mode) {
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, mode) << p;
    }

    fs::path root_;
    // A program file with every byte value, so a text-mode copy would show.
    const std::string program_ = [] {
        // 768 bytes: the values 0 to 255 three times over, since the int wraps when cast to char.
        std::string s;
        for (int i = 0; i < 3 * 256; ++i)
            s += static_cast<char>(i);
        return s;
    }();
};

TEST_P(InstallerSession, Run) {
    const Case& c = GetParam();
    // Setup runs before the program starts, so a removed or blocked path is in place when it
    // looks.
    if (c.prepare) c.prepare(root_);
    PtySession run(TVHOSTINST, arguments(c));
    // Each wait searches only past the previous match, so a prompt asked again in a second round
    // has to appear on the screen again.
    for (const auto& step : c.steps) {
        ASSERT_TRUE(run.waitFor(step.expect)) << "waiting for: " << step.expect << "\nscreen:\n"
                                              << run.output();
        if (step.signal) run.signal(step.signal);
        run.send(step.keys);
    }
    // A status of 999 means the program did not end within finish()'s time-out.
    EXPECT_EQ(run.finish(), c.exitStatus) << run.output();
    // Checked even after a signal or a failure: the program has to leave line mode and echo on for
    // the shell.
    EXPECT_TRUE(run.terminalRestored());
    if (!c.shown.empty()) {
        EXPECT_NE(run.output().find(c.shown), std::string::npos) << run.output();
    }
    if (!c.notShown.empty()) {
        EXPECT_EQ(run.output().find(c.notShown), std::string::npos) << run.output();
    }

    fs::path dir = root_ / c.installDir;
    // Both batch files must be readable only by their owner, whatever mode an earlier file had.
    expectFile(dir / "BHOSTARO.BAT", c.start, 0600);
    expectFile(dir / "EHOSTARO.BAT", c.stop, 0600);
    // On success the copy must be 0644 and identical to the source. Exactly three entries shows
    // that nothing else was left in the directory.
    if (c.exitStatus == 0) {
        expectMode(dir / "HOSTARO.COM", 0644);
        EXPECT_EQ(readFile(dir / "HOSTARO.COM"), program_);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
            ++entries;
        EXPECT_EQ(entries, 3u) << "only the three files, no temporary left behind";
    } else {
        EXPECT_FALSE(fs::exists(dir / "HOSTARO.COM"));
    }
    // When no start file is expected, the default directory must not have been made either, even
    // if the case checks another directory.
    if (!c.start) {
        EXPECT_FALSE(fs::exists(root_ / "c/HOSTARO"));
    }
}

// Test names come from Case::name, so they must stay unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, InstallerSession, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without --defaults the program finds the settings file shipped beside it.
TEST(InstallerProgram, UsesTheShippedSettingsFileAndRejectsBadOptions) {
    // TVHOSTINST is the installer's path; the settings file is looked for in the same directory.
    fs::path shipped = fs::path(TVHOSTINST).parent_path() / "tvhostinst.ini";
    EXPECT_NE(readFile(shipped).find("SuperUserPassword=PLUMB"), std::string::npos);

    // A --drive without "=" is rejected with status 2 and a message, without waiting for any key.
    PtySession bad(TVHOSTINST, {"--drive", "C"});
    EXPECT_EQ(bad.finish(), 2);
    EXPECT_NE(bad.output().find("--drive takes LETTER=DIRECTORY"), std::string::npos);
}

} // namespace
