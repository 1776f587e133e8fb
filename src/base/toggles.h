// The six command-bar toggles (Capture, Pause, Start, Macro, Printer, Split): their
// flags, the captions in the three widths, and the one-line status text that the
// automation server reports.
#pragma once
#include <array>
#include <functional>
#include <string>

namespace telvora::base {

enum class Toggle { Capture = 0, Pause = 1, Start = 2, Macro = 3, Printer = 4, Split = 5 };
inline constexpr int kToggleCount = 6;

struct ToggleFlags {
    bool disabled = true;
    bool on = false;
};

class Toggles {
public:
    ToggleFlags& operator[](Toggle t) { return flags_[static_cast<int>(t)]; }
    const ToggleFlags& operator[](Toggle t) const { return flags_[static_cast<int>(t)]; }
    bool on(Toggle t) const { return (*this)[t].on; }
    bool enabled(Toggle t) const { return !(*this)[t].disabled; }

private:
    std::array<ToggleFlags, kToggleCount> flags_{};
};

// The toggle pressed by Alt+letter (C, P, S, M, I, L in either case), if any.
bool toggleForLetter(char letter, Toggle& out);

// Captions of the six buttons that fit in `width` pixels. `measure` gives a text's width;
// `checkWidth` is the width of the check mark (each button allows two).
std::array<std::string, kToggleCount>
toggleCaptions(int width, int checkWidth, const std::function<int(const std::string&)>& measure,
               const std::string& captureFile, const std::string& macroName);

struct StatusInputs {
    std::string sessionName; // empty: no session open
    std::string macroName;   // empty: no macro runs
    bool started = false;
    bool capture = false;
    bool printer = false;
    bool transfer = false;
};

// "NAME,MACRO,CONNECTED,CAPTURE ON,PRINTER OFF,TERMINAL" and the like.
std::string statusText(const StatusInputs& in);

} // namespace telvora::base
