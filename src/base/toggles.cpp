/*
 * Maps Alt letters to command-bar toggles, picks button captions by how much text fits in the
 * bar's width, and builds the comma-separated status line from a StatusInputs snapshot. The three
 * functions share no state; toggleCaptions sizes text only through the caller's measure function.
 */
#include "base/toggles.h"

#include <cctype>

namespace telvora::base {

bool toggleForLetter(char letter, Toggle& out) {
    // The cast to unsigned char keeps toupper defined for bytes above 127, and upper-casing lets
    // 'c' and 'C' both give Capture; any other letter leaves out untouched.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': out = Toggle::Capture; return true;
    case 'P': out = Toggle::Pause; return true;
    case 'S': out = Toggle::Start; return true;
    case 'M': out = Toggle::Macro; return true;
    case 'I': out = Toggle::Printer; return true;
    case 'L': out = Toggle::Split; return true;
    default: return false;
    }
}

std::array<std::string, kToggleCount>
toggleCaptions(int width, int checkWidth, const std::function<int(const std::string&)>& measure,
               const std::string& captureFile, const std::string& macroName) {
    // Six buttons with two check widths each: a checkWidth of 10 sets aside 120 pixels.
    const int allowance = 6 * 2 * checkWidth;
    // The long captions' letters are measured as one string, without the '&' marks, with both
    // names appended.
    const int longForm =
        measure("Capture-\"\"PauseStartMacro-\"\"PrinterSplit" + captureFile + macroName);
    if (longForm + allowance <= width)
        return {"&Capture-\"" + captureFile + "\"", "&Pause",   "&Start",
                "&Macro-\"" + macroName + "\"",     "Pr&inter", "Sp&lit"};
    // When even the plain names do not fit, the three-letter captions are returned whatever the
    // width.
    if (measure("CapturePauseStartMacroPrinterSplit") + allowance <= width)
        return {"&Capture", "&Pause", "&Start", "&Macro", "Pr&inter", "Sp&lit"};
    return {"&Cap", "&Pau", "&Sta", "&Mac", "Pr&i", "Sp&l"};
}

std::string statusText(const StatusInputs& in) {
    std::string s = in.sessionName.empty() ? "NO SESSION" : in.sessionName;
    s += ",";
    s += in.macroName.empty() ? "NO MACRO" : in.macroName;
    // Without a connection the capture, printer and transfer parts are left out.
    if (!in.started) return s + ",NOT CONNECTED";
    s += ",CONNECTED";
    s += in.capture ? ",CAPTURE ON" : ",CAPTURE OFF";
    s += in.printer ? ",PRINTER ON" : ",PRINTER OFF";
    s += in.transfer ? ",FILE XFER" : ",TERMINAL";
    return s;
}

} // namespace telvora::base
