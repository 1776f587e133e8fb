// The directory of a Phone session (dialog PHONECALL): the session file's entries, Dial
// for the chosen one while the modem is idle, Release Line to leave the call on the
// handset, the two sorts, and Exit. The dialer does the calling; this only decides.
#pragma once
#include "dialogs/dialog_items.h"
#include "session/session_record.h"

#include <functional>
#include <string>
#include <vector>

namespace telvora::comm {

namespace phonecall_ids {
inline constexpr int List = 379;
inline constexpr int SortCompany = 380;
inline constexpr int SortName = 381;
inline constexpr int Dial = 386;
inline constexpr int Release = 406;
inline constexpr int Exit = 2;
} // namespace phonecall_ids

class PhoneCallDialog : public dialogs::DialogProcedure {
public:
    struct Actions {
        std::function<bool()> idle;                   // the modem can dial now
        std::function<void(const std::string&)> dial; // the entry's number
        std::function<void()> release;                // the call goes on on the handset
        std::function<void()> exit;                   // hang up and end the session
    };
    PhoneCallDialog(std::vector<session::PhoneEntry> entries, Actions actions);

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    // The modem is ready for a number: Dial on, Release Line off.
    void idle(dialogs::DialogItems& d);

    // An entry as the list shows it: company, name and number in columns.
    static std::string Shown(const session::PhoneEntry& e, bool nameFirst);

private:
    void show(dialogs::DialogItems& d);

    std::vector<session::PhoneEntry> entries_;
    Actions actions_;
    bool nameFirst_ = false;
};

} // namespace telvora::comm
