// The commands another program runs through an automation conversation ("[START]",
// "[SENDTXT(text)" ...). A command is known by the entry its text begins with, compared
// without regard to case over the entry's length; whatever follows a complete entry is
// not looked at. Text that does not begin at its first character with "[" is no command.
#pragma once
#include <string>
#include <string_view>

namespace telvora::automation {

enum class CommandKind {
    None,
    Open,
    SaveAs,
    New,
    Start,
    Stop,
    CaptureOn,
    CaptureOff,
    PrinterOn,
    PrinterOff,
    Halt,
    Macro,
    System,
    Send,
    Receive,
    SendText,
};

struct ExecuteCommand {
    CommandKind kind = CommandKind::None;
    // The arguments were all there with their delimiters (commands without any: true).
    bool wellFormed = false;
    // Open: name, password, mode (0, 1 or 2). SaveAs, Macro: the name. Send: show and the
    // names. Receive: show and the name. SendText: the text up to the first ")".
    std::string name, password, text;
    int mode = 0;
    bool show = false;
};

// The text ends at its first NUL, as a command block's text would.
ExecuteCommand parseExecuteCommand(std::string_view text);

} // namespace telvora::automation
