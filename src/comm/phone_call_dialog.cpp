/*
 * Shows a phone directory as padded columns sorted by company or by name, and turns Dial, Release
 * and Exit into calls on the owner's Actions. entries_ is re-sorted in place on every show, so a
 * list index always matches the same position in entries_ that produced its line. Dial and Release
 * are switched as a pair: dialling disables Dial and enables Release until idle() runs, which
 * Release also triggers.
 */
#include "comm/phone_call_dialog.h"

#include <algorithm>

namespace telvora::comm {

namespace ids = phonecall_ids;
using dialogs::DialogItems;
using dialogs::Notify;

namespace {
constexpr std::size_t kColumn = 20;

std::string padded(std::string s) {
    // resize pads short text with spaces and also cuts long text, so a long name loses its tail
    // and the columns stay aligned.
    s.resize(kColumn, ' ');
    return s;
}
} // namespace

PhoneCallDialog::PhoneCallDialog(std::vector<session::PhoneEntry> entries, Actions actions)
    : entries_(std::move(entries)), actions_(std::move(actions)) {}

// For example, with nameFirst false, company "Acme", name "Bob" and number "555" give "Acme" plus
// 16 spaces, "Bob" plus 17 spaces, then "555".
std::string PhoneCallDialog::Shown(const session::PhoneEntry& e, bool nameFirst) {
    std::string first = nameFirst ? e.name() : e.company();
    std::string second = nameFirst ? e.company() : e.name();
    std::string s = padded(first) + padded(second) + e.number();
    // Trailing spaces are cut, which matters when the number is empty. An all-space line becomes
    // empty because npos plus one is zero.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void PhoneCallDialog::init(DialogItems& d) {
    // Dial waits for the modem's start-up to finish; nothing is on line to release yet.
    d.setEnabled(ids::Dial, false);
    d.setEnabled(ids::Release, false);
    show(d);
}

void PhoneCallDialog::show(DialogItems& d) {
    auto key = [this](const session::PhoneEntry& e) {
        return nameFirst_ ? std::make_pair(e.name(), e.company())
                          : std::make_pair(e.company(), e.name());
    };
    // A stable sort keeps the session file's order among entries with equal key pairs.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::vector<std::string> lines;
    for (const auto& e : entries_)
        lines.push_back(Shown(e, nameFirst_));
    d.setListItems(ids::List, lines);
    // The first line is selected, or nothing when the list is empty.
    d.setSelection(ids::List, entries_.empty() ? -1 : 0);
}

void PhoneCallDialog::idle(DialogItems& d) {
    d.setEnabled(ids::Dial, true);
    d.setEnabled(ids::Release, false);
}

void PhoneCallDialog::command(DialogItems& d, int id, Notify what) {
    switch (id) {
    case ids::List:
        // A double-click on the list falls through to Dial; any other list notification is
        // ignored.
        if (what != Notify::DoubleClicked) return;
        [[fallthrough]];
    case ids::Dial: {
        const int at = d.selection(ids::List);
        // Dialling does nothing without a valid selection or while actions_.idle() reports the
        // modem busy, and the buttons then stay as they are.
        if (at < 0 || at >= static_cast<int>(entries_.size()) || !actions_.idle()) return;
        d.setEnabled(ids::Dial, false);
        d.setEnabled(ids::Release, true);
        actions_.dial(entries_[static_cast<std::size_t>(at)].number());
        return;
    }
    case ids::Release:
        actions_.release();
        idle(d);
        return;
    case ids::SortCompany:
    case ids::SortName:
        // Re-sorting leaves the Dial and Release states untouched.
        nameFirst_ = id == ids::SortName;
        show(d);
        return;
    case ids::Exit: actions_.exit(); return;
    default: return;
    }
}

} // namespace telvora::comm
