// Screen texts and the order of the questions.
#include "questions.h"

#include "entry.h"

#include <string>

namespace telvora::install {

namespace {

// The length limit passed to enterText for the install directory, the restricted directory and
// both modem commands; passwords use kPasswordMax instead.
constexpr std::size_t kTextMax = 80; // a DOS path or command: one screen line

const char* const kTitle = "                        TELVORA REMOTE INSTALLER\n"
                           "                        ========================\n\n";

const char* const kIntroduction =
    "  This program sets up Hostaro, the small resident program that answers\n"
    "  PC to PC sessions, on this computer.\n"
    "\n"
    "  It asks for the directory to install Hostaro in, the communication port\n"
    "  and baud rate, the passwords and the modem commands. Then it makes the\n"
    "  directory, copies HOSTARO.COM into it and writes two batch files there:\n"
    "\n"
    "     BHOSTARO.BAT   starts Hostaro with the settings you choose\n"
    "     EHOSTARO.BAT   removes Hostaro from memory again\n"
    "\n"
    "  You can run this program again to make batch files for other settings.\n"
    "\n\n"
    "     You may press <ESC> at any time to terminate installation\n"
    "                  You may press <Enter> to begin\n";

const char* const kNoSuperWarning =
    "  WARNING: with no Super User password anyone who calls gets full access\n"
    "  to all directories, and the Restricted User password is not used.\n";

// Pads with spaces up to width and never shortens, so a longer string comes back whole and pushes
// the following column right; for example padded("COM1", 6) gives "COM1  ".
std::string padded(std::string_view s, std::size_t width) {
    std::string out(s);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

// The entry starts from the directory already in a; an abandoned entry leaves a unchanged and
// returns false, which makes askAnswers stop.
bool askDirectory(Console& con, Answers& a) {
    con.write("Directory where Hostaro is to be installed:\n");
    auto dir = enterText(con, "", a.directory, {Charset::DosText, kTextMax, false});
    if (dir) a.directory = *dir;
    return dir.has_value();
}

bool askPort(Console& con, Answers& a) {
    con.write("\nCommunication Port to be used (default=COM1:)\n");
    // Items are numbered down the columns, i = row + 3 * col: row 0 shows 1 and 4, row 1 shows 2
    // and 5, row 2 shows 3 and 6, so kPorts must hold at least six entries.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            int i = row + 3 * col;
            std::string item = std::to_string(i + 1) + "  " + padded(kPorts[i].name, 6) +
                               std::string(kPorts[i].wiring);
            con.write("   " + padded(item, 34));
        }
        con.write("\n");
    }
    con.write("Press 1-6 or <Enter>: ");
    // The result is used directly as an index into kPorts, and the default comes from
    // kDefaultPort, not from the port already in a.
    auto port = chooseByKey(con, static_cast<int>(kPorts.size()), kDefaultPort);
    if (!port) return false;
    a.port = *port;
    con.write(std::string(kPorts[a.port].name) + ":\n");
    return true;
}

bool askBaud(Console& con, Answers& a) {
    con.write("\nBaud Rate to be used (default = 2400)\n");
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Numbered down the columns, i = row + 2 * col: row 0 shows 1, 3, 5, 7 and row 1 shows
            // 2, 4, 6, 8, so kBaudRates needs at least eight entries.
            int i = row + 2 * col;
            con.write("   " + std::to_string(i + 1) + "  " + padded(kBaudRates[i], 8));
        }
        con.write("\n");
    }
    con.write("Press 1-8 or <Enter>: ");
    auto baud = chooseByKey(con, static_cast<int>(kBaudRates.size()), kDefaultBaud);
    if (!baud) return false;
    a.baud = *baud;
    con.write(std::string(kBaudRates[a.baud]) + "\n");
    return true;
}

// Both passwords start from the settings file's values in d rather than from a, and share one
// entry rule.
bool askPasswords(Console& con, Answers& a, const Defaults& d) {
    const EntryRule password{Charset::DosText, kPasswordMax, true};
    con.write("Enter the password used for Super User Access (8 char max).\n"
              "Super users have access to all directories.\n"
              "No entry allows any logon as a super user.\n");
    auto super = enterText(con, "Super User password: ", d.superPassword, password);
    if (!super) return false;
    a.superPassword = *super;
    // The warning comes right after the empty entry; confirmAnswers shows it again in the summary.
    if (a.superPassword.empty()) con.write(kNoSuperWarning);

    con.write("\nEnter the password used for Restricted User Access (8 char max).\n"
              "Restricted users cannot delete or overwrite files.\n"
              "No entry allows any logon as a restricted user.\n");
    auto restricted = enterText(con, "Restricted User password: ", d.restrictedPassword, password);
    if (!restricted) return false;
    a.restrictedPassword = *restricted;

    // Set before the early return, so with no restricted password the restricted directory is the
    // install directory and is never asked for.
    a.restrictedDirectory = a.directory;
    if (a.restrictedPassword.empty()) return true;
    con.write("\nEnter the Restricted Directory Path.\n"
              "No entry gives restricted users all directories.\n");
    // The entry starts from the install directory; whatever is entered, an empty text included, is
    // stored, and the summary shows an empty one as "(all)".
    auto dir = enterText(con, "", a.directory, {Charset::DosText, kTextMax, true});
    if (dir) a.restrictedDirectory = *dir;
    return dir.has_value();
}

bool askModem(Console& con, Answers& a) {
    con.write("Will Hostaro will be answering a modem?: <n/Y> ");
    auto yes = askYesNo(con);
    if (!yes) return false;
    a.answerModem = *yes;
    // On No, the modem commands keep the values already in a and are not asked for.
    if (!a.answerModem) return true;

    const EntryRule command{Charset::ModemCommand, kTextMax, false};
    con.write("\nEnter the command that makes the modem answer calls. It must turn off\n"
              "the modem's echo, ask for numeric result codes and set the number of\n"
              "rings to answer on.\n");
    auto answer = enterText(con, "", a.answerCommand, command);
    if (!answer) return false;
    a.answerCommand = *answer;

    con.write("\nEnter the command that turns auto-answer off when Hostaro is removed.\n");
    auto disable = enterText(con, "", a.disableCommand, command);
    if (disable) a.disableCommand = *disable;
    return disable.has_value();
}

} // namespace

// Keys other than Enter and Esc are ignored; Closed, the end of input, counts as Esc, so a closed
// terminal cannot loop here forever.
bool showIntroduction(Console& con) {
    con.clearScreen();
    con.write(kTitle);
    con.write(kIntroduction);
    for (;;) {
        switch (con.readKey().kind) {
        case KeyKind::Enter: return true;
        case KeyKind::Esc:
        case KeyKind::Closed: return false;
        default: break;
        }
    }
}

// The questions fill three screens in a fixed order: directory, port and baud, then passwords,
// then modem. askPasswords needs a.directory already set. The || chain stops at the first
// abandoned question, and the answers gathered so far are dropped.
std::optional<Answers> askAnswers(Console& con, const Defaults& defaults) {
    Answers a;
    con.clearScreen();
    con.write(kTitle);
    if (!askDirectory(con, a) || !askPort(con, a) || !askBaud(con, a)) return std::nullopt;
    con.clearScreen();
    con.write(kTitle);
    if (!askPasswords(con, a, defaults)) return std::nullopt;
    con.clearScreen();
    con.write(kTitle);
    if (!askModem(con, a)) return std::nullopt;
    return a;
}

std::optional<bool> confirmAnswers(Console& con, const Answers& a) {
    // Labels are padded to 26 columns so the values line up; for example "Directory" (9
    // characters) gets 17 spaces.
    auto row = [&](std::string_view label, std::string_view value) {
        con.write("  " + padded(label, 26) + std::string(value) + "\n");
    };
    con.clearScreen();
    con.write(kTitle);
    row("Directory", a.directory);
    row("Communication port", std::string(kPorts[a.port].name) + ":");
    row("Baud rate", kBaudRates[a.baud]);
    row("Super User password", a.superPassword.empty() ? "(none)" : a.superPassword);
    row("Restricted User password", a.restrictedPassword.empty() ? "(none)" : a.restrictedPassword);
    // Shown only with a restricted password, matching askPasswords, which asks for the directory
    // only then.
    if (!a.restrictedPassword.empty())
        row("Restricted directory",
            a.restrictedDirectory.empty() ? "(all)" : a.restrictedDirectory);
    row("Answering a modem", a.answerModem ? "Yes" : "No");
    if (a.answerModem) {
        row("Answer command", a.answerCommand);
        row("Disable command", a.disableCommand);
    }
    if (a.superPassword.empty()) con.write("\n" + std::string(kNoSuperWarning));
    // The length is only reported; the user can still answer Y and go on.
    if (std::size_t length = startLine(a).size() - 1; length > kDosLineMax) {
        con.write("\n  WARNING: the line in BHOSTARO.BAT would be " + std::to_string(length) +
                  " characters long;\n  DOS reads only " + std::to_string(kDosLineMax) +
                  ", so shorten the directories or the modem command.\n");
    }
    con.write("\nIs This Correct?  <n/Y> ");
    // Returns no value when the question is abandoned, and otherwise the yes or no answer.
    return askYesNo(con);
}

} // namespace telvora::install
