// The Phone session's directory (PHONECALL) on its template, without a window: what is
// enabled when, what Dial, Release Line, the sorts and Exit ask of the modem.
#include "comm/phone_call_dialog.h"

#include <gtest/gtest.h>

namespace telvora::comm {
namespace {

namespace ids = phonecall_ids;
using dialogs::MemoryDialogItems;
using dialogs::Notify;

// Each callback of the dialog is tied to the test. The modem counts as free only while idle is
// set, and dial, release and exit each append a record to calls, so a test can check what was
// asked of the modem and in what order.
struct Fixture {
    bool idle = false;
    std::vector<std::string> calls;
    PhoneCallDialog proc{
        {session::PhoneEntry::Make("Zeta Corp", "Adams", "555-0001"),
         session::PhoneEntry::Make("Acme", "Young", "L555-0002")},
        {[this] { return idle; }, [this](const std::string& n) { calls.push_back("dial " + n); },
         [this] { calls.push_back("release"); }, [this] { calls.push_back("exit"); }}};
    MemoryDialogItems d{*dialogs::builtInDialog("PHONECALL")};
    // init fills the list and sets which buttons are enabled. The tests read both straight after
    // construction, so it must run before any command.
    Fixture() { proc.init(d); }
};

TEST(PhoneCallDialog, DialWaitsForTheModemAndThenCallsTheChosenEntry) {
    Fixture f;
    EXPECT_FALSE(f.d.enabled(ids::Dial));
    EXPECT_FALSE(f.d.enabled(ids::Release));
    ASSERT_EQ(f.d.listItems(ids::List).size(), 2u);
    EXPECT_EQ(f.d.listItems(ids::List)[0].substr(0, 4), "Acme"); // sorted by company
    // The modem is not free yet, so Dial must not reach the dial callback.
    f.proc.command(f.d, ids::Dial, Notify::Clicked);             // not idle: nothing
    EXPECT_TRUE(f.calls.empty());

    f.idle = true;
    // The procedure learns the modem is free through its idle pass, and the test expects Dial
    // enabled only after that call.
    f.proc.idle(f.d);
    EXPECT_TRUE(f.d.enabled(ids::Dial));
    // In company order, index 1 is Zeta Corp, so the double-click dials 555-0001, just as Dial
    // would.
    f.d.setSelection(ids::List, 1);
    f.proc.command(f.d, ids::List, Notify::DoubleClicked);
    ASSERT_EQ(f.calls, std::vector<std::string>{"dial 555-0001"});
    // While a call is up, Dial is off and Release is on; releasing swaps them back.
    EXPECT_FALSE(f.d.enabled(ids::Dial));
    EXPECT_TRUE(f.d.enabled(ids::Release));

    f.proc.command(f.d, ids::Release, Notify::Clicked);
    EXPECT_EQ(f.calls.back(), "release");
    EXPECT_TRUE(f.d.enabled(ids::Dial));
    EXPECT_FALSE(f.d.enabled(ids::Release));
    f.proc.command(f.d, ids::Exit, Notify::Clicked);
    EXPECT_EQ(f.calls.back(), "exit");
}

TEST(PhoneCallDialog, SortByNameListsNamesFirstAndDialsTheSameEntry) {
    Fixture f;
    // Name order puts Adams (of Zeta Corp) first, and the row still shows the company.
    f.proc.command(f.d, ids::SortName, Notify::Clicked);
    auto items = f.d.listItems(ids::List);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].substr(0, 5), "Adams");
    EXPECT_NE(items[0].find("Zeta Corp"), std::string::npos);
    f.idle = true;
    // In name order, index 1 is Young at Acme, whose number goes out exactly as stored, leading L
    // included.
    f.d.setSelection(ids::List, 1);
    f.proc.command(f.d, ids::Dial, Notify::Clicked);
    EXPECT_EQ(f.calls, std::vector<std::string>{"dial L555-0002"});
    // Switching back to company order brings Acme to the top again.
    f.proc.command(f.d, ids::SortCompany, Notify::Clicked);
    EXPECT_EQ(f.d.listItems(ids::List)[0].substr(0, 4), "Acme");
}

} // namespace
} // namespace telvora::comm
