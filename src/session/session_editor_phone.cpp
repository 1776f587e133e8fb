// The Phone page's directory: one 60-byte line per entry, listed by its first field
// (company, or name after "Sort by Name") and always written company first.
#include "session/session_editor.h"

#include <algorithm>

namespace telvora::session {
namespace ids = editor_ids;
using dialogs::DialogItems;

namespace {

// Holds the directory as phone_, fixed byte entries whose first two 20-byte spans are the company
// and the name in either order, with the number from byte 40; nameFirst_ says which field leads.
// Sorting the raw bytes therefore sorts by the leading field. Edits go through phoneCommand, which
// updates phoneEntryCount and re-sorts, and entriesCompanyFirst undoes the swap for writing.
constexpr std::size_t kFieldSpan = 20; // a field and its tab
constexpr std::size_t kFieldMax = 18;
constexpr std::size_t kNumberMax = 19;

PhoneEntry Swapped(PhoneEntry e) {
    // Exchanges the first two spans, each a field and its tab, and leaves the number in place.
    std::swap_ranges(e.bytes.begin(), e.bytes.begin() + kFieldSpan, e.bytes.begin() + kFieldSpan);
    return e;
}

std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

std::string Shown(const PhoneEntry& e) {
    std::string s(e.bytes.data(), e.bytes.size());
    // An all-space entry becomes empty, because npos + 1 wraps to 0.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace

std::vector<PhoneEntry> SessionEditor::entriesCompanyFirst() const {
    std::vector<PhoneEntry> out;
    for (const auto& e : phone_)
        out.push_back(nameFirst_ ? Swapped(e) : e);
    return out;
}

void SessionEditor::showPhone(DialogItems& d) {
    // stable_sort keeps entries with equal bytes in insertion order.
    std::stable_sort(phone_.begin(), phone_.end(),
                     [](const PhoneEntry& a, const PhoneEntry& b) { return a.bytes < b.bytes; });
    std::vector<std::string> lines;
    for (const auto& e : phone_)
        lines.push_back(Shown(e));
    d.setListItems(ids::PhoneList, lines);
    showPhoneEntry(d, phone_.empty() ? -1 : 0);
}

void SessionEditor::showPhoneEntry(DialogItems& d, int index) {
    d.setSelection(ids::PhoneList, index);
    if (index < 0 || index >= static_cast<int>(phone_.size())) return;
    const PhoneEntry e = nameFirst_ ? Swapped(phone_[index]) : phone_[index];
    const auto field = [&](std::size_t at, std::size_t n) {
        return std::string(e.bytes.data() + at, n);
    };
    // Each name slot is read without its twentieth byte, the tab.
    d.setText(ids::PhoneCompany, field(0, 19));
    d.setText(ids::PhoneName, field(20, 19));
    d.setText(ids::PhoneNumber, field(40, 20));
}

void SessionEditor::phoneCommand(DialogItems& d, int id) {
    const int selected = d.selection(ids::PhoneList);
    const bool hasSelection = selected >= 0 && selected < static_cast<int>(phone_.size());
    switch (id) {
    case ids::PhoneList: showPhoneEntry(d, selected); return;
    case ids::PhoneRemove:
    case ids::PhoneChange:
        // Nothing selected: nothing to remove or replace.
        if (!hasSelection) return;
        // Change is a remove followed by the Add path; the new entry is appended, and showPhone
        // sorts it into place.
        phone_.erase(phone_.begin() + selected);
        if (id == ids::PhoneRemove) break;
        [[fallthrough]];
    case ids::PhoneAdd: {
        const auto trim = [](std::string s) {
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        const std::string company = Cut(trim(d.text(ids::PhoneCompany)), kFieldMax);
        const std::string name = Cut(trim(d.text(ids::PhoneName)), kFieldMax);
        // Company and name lose trailing spaces before they are cut; the number is only cut.
        const std::string number = Cut(d.text(ids::PhoneNumber), kNumberMax);
        phone_.push_back(nameFirst_ ? PhoneEntry::Make(name, company, number)
                                    : PhoneEntry::Make(company, name, number));
        break;
    }
    case ids::SortCompany:
    case ids::SortName: {
        const bool wantNameFirst = id == ids::SortName;
        if (wantNameFirst == nameFirst_) return;
        // Toggling the order swaps every stored entry, so the byte sort follows the new leading
        // field.
        for (auto& e : phone_)
            e = Swapped(e);
        nameFirst_ = wantNameFirst;
        break;
    }
    default: return;
    }
    edit_.phoneEntryCount = static_cast<std::int16_t>(phone_.size());
    showPhone(d);
}

} // namespace telvora::session
