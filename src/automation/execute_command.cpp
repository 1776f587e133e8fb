/*
 * Parses an automation command's text into an ExecuteCommand. The text is cut at its first NUL and
 * compared, without regard to case, against the entries of kEntries in list order. The first entry
 * that matches sets the kind, and the text after that entry goes to a per-kind argument reader,
 * which fills the fields and reports whether every delimiter was found. Text that matches no entry
 * gives a default command: kind None, wellFormed false.
 */
#include "automation/execute_command.h"

#include <array>
#include <cctype>

namespace telvora::automation {
namespace {

struct Entry {
    std::string_view text;
    CommandKind kind;
};

// Tried in this order: "[SEND(" comes before "[SENDTXT(" and never matches it, as the
// sixth character differs.
constexpr std::array<Entry, 15> kEntries{{
    {"[OPEN(", CommandKind::Open},
    {"[SAVEAS(", CommandKind::SaveAs},
    {"[NEW]", CommandKind::New},
    {"[START]", CommandKind::Start},
    {"[STOP]", CommandKind::Stop},
    {"[CAPTURE ON]", CommandKind::CaptureOn},
    {"[CAPTURE OFF]", CommandKind::CaptureOff},
    {"[PRINTER ON]", CommandKind::PrinterOn},
    {"[PRINTER OFF]", CommandKind::PrinterOff},
    {"[HALT]", CommandKind::Halt},
    {"[MACRO(", CommandKind::Macro},
    {"[SYSTEM]", CommandKind::System},
    {"[SEND(", CommandKind::Send},
    {"[RECEIVE(", CommandKind::Receive},
    {"[SENDTXT(", CommandKind::SendText},
}};

bool beginsWith(std::string_view text, std::string_view entry) {
    if (text.size() < entry.size()) return false;
    // Only the text is upper-cased, since the entries are written in upper case, so "[start]"
    // matches "[START]".
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != entry[i]) return false;
    return true;
}

// One field of the arguments: up to the delimiter, which is consumed. False when the
// delimiter is missing.
bool field(std::string_view& rest, char delimiter, std::string& out) {
    const std::size_t at = rest.find(delimiter);
    if (at == std::string_view::npos) return false;
    out.assign(rest.substr(0, at));
    rest.remove_prefix(at + 1);
    return true;
}

// "0," or "1,": the show flag of a transfer, a single digit followed directly by ",".
bool showFlag(std::string_view& rest, bool& show) {
    // For example, "1,LOG)" sets show to true and leaves "LOG)". "2," and "1)" both fail.
    if (rest.size() < 2 || (rest[0] != '0' && rest[0] != '1') || rest[1] != ',') return false;
    show = rest[0] == '1';
    rest.remove_prefix(2);
    return true;
}

bool parseArguments(ExecuteCommand& c, std::string_view rest) {
    switch (c.kind) {
    case CommandKind::Open: {
        // For "A,B,2" the name is A, the password is B and the mode is 2. Only the first character
        // after the second comma is read, and anything after it is ignored.
        if (!field(rest, ',', c.name) || !field(rest, ',', c.password)) return false;
        if (rest.empty() || rest[0] < '0' || rest[0] > '2') return false;
        c.mode = rest[0] - '0';
        return true;
    }
    case CommandKind::SaveAs:
    // A missing ")" makes the command not well-formed, but its kind stays set.
    case CommandKind::Macro: return field(rest, ')', c.name);
    case CommandKind::Send:
    case CommandKind::Receive: return showFlag(rest, c.show) && field(rest, ')', c.name);
    case CommandKind::SendText: return field(rest, ')', c.text);
    // Commands without arguments ignore whatever follows their entry.
    default: return true;
    }
}

} // namespace

ExecuteCommand parseExecuteCommand(std::string_view text) {
    // With no NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    ExecuteCommand c;
    for (const Entry& e : kEntries) {
        if (!beginsWith(text, e.text)) continue;
        c.kind = e.kind;
        // The kind is set even when the arguments fail, so a caller can tell a known but malformed
        // command from an unknown one.
        c.wellFormed = parseArguments(c, text.substr(e.text.size()));
        return c;
    }
    return c;
}

} // namespace telvora::automation
