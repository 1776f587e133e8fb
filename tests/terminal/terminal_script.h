// A small script language for terminal tests, after libvterm's: bytes in, expected screen
// rows, cursor, attributes and answers out.
//
//   # comment                      ! title (printed on failure)
//   SET emulation VT-102           settings (columns, scrollPages, tabWidth, autoWrap,
//                                  crOnLf, lfOnCr, nondestructiveBackspace, answerback,
//                                  ansiBold, bold, displayColors, utf8, playback); each SET
//                                  starts a fresh terminal
//   RESET                          a fresh terminal with the current settings
//   PUSH "text \e[1m \x0e \r\n"    bytes to the terminal (\e \r \n \t \b \\ \" \xHH)
//     ?cursor = ROW,COL            0-based, ROW counted from the screen top
//     ?row N = "text"              UTF-8, trailing blanks removed
//     ?attr ROW,COL = HH           attribute byte in hex
//     ?linesize ROW = N            0 normal, 1 upper half, 2 lower half, 3 double width
//     ?reply = "bytes"             answers since the last ?reply
//     ?screentop = N  ?lastused = N  ?beeps = N  ?printer = 0|1
#pragma once
#include "terminal/settings.h"

#include <string>
#include <vector>

namespace telvora::test {

struct ScriptFailure {
    int line;
    std::string message;
};

// Runs the script; returns its failures (empty when all checks hold).
std::vector<ScriptFailure> runTerminalScript(const std::string& text);

// The byte streams of the script (PUSH data joined, one stream per fresh terminal) with
// the settings lines in force, for the split-at-every-offset check.
struct ScriptStream {
    std::vector<std::string> settings; // the SET lines in force
    std::string bytes;
};
std::vector<ScriptStream> scriptStreams(const std::string& text);

terminal::TerminalSettings settingsFrom(const std::vector<std::string>& setLines);

// Unquotes a "..." literal with the escapes above.
std::string unquote(const std::string& literal);

} // namespace telvora::test
