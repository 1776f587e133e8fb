// What the core asks of the user interface. The Qt windows implement it; tests use a
// scripted fake (tests/support/fake_host.h) that answers message boxes and records them.
#pragma once
#include <string>
#include <string_view>

namespace telvora::base {

enum class BoxKind { Ok = 0, YesNo = 1, YesNoCancel = 2 };
enum class Button { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class Host {
public:
    virtual ~Host() = default;
    // A message box with the string-table text textId followed by extra (already joined
    // and with "^" turned into line breaks by the caller: see lineBreaks in base/string_table.h).
    virtual Button messageBox(BoxKind kind, int textId, const std::string& text) = 0;
    // The status bar's message field.
    virtual void statusMessage(const std::string& text) = 0;
    virtual void beep() = 0;
    // The screen buffer changed; repaint at the next chance (coalesced by the window).
    virtual void screenChanged() {}
    // The user must bring the program to the front (attention request).
    virtual void flashCaption() {}
    // The program is in front: one of its windows (the main window, a dialog, a message
    // box) has the focus and the main window is not minimised.
    virtual bool isActive() const { return true; }
    // The connect clock in the status bar ("00:00:00").
    virtual void showClock(const std::string& text) { (void)text; }
    // Menus, toggles or bars changed: the window brings them up to date.
    virtual void stateChanged() {}
};

} // namespace telvora::base
