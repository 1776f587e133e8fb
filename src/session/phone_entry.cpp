// Phone entries: 19 bytes company, tab, 19 bytes name, tab, 20 bytes number.
#include "session/session_record.h"

#include <algorithm>

namespace telvora::session {
namespace {

// Company occupies bytes 0..18 with a tab at 19, name 20..38 with a tab at 39, and number 40..59.
constexpr std::size_t kCompany = 0, kName = 20, kNumber = 40;
constexpr std::size_t kCompanySize = 19, kNameSize = 19, kNumberSize = 20;

// Longer strings are cut to size and shorter ones padded with spaces; no terminator is written.
void PutPadded(std::array<char, kPhoneEntrySize>& b, std::size_t at, std::size_t size,
               std::string_view s) {
    for (std::size_t i = 0; i < size; ++i)
        b[at + i] = i < s.size() ? s[i] : ' ';
}

// Drops trailing spaces only, and keeps leading ones. A field of all spaces gives an empty string,
// because erase starts at 0.
std::string Trimmed(const std::array<char, kPhoneEntrySize>& b, std::size_t at, std::size_t size) {
    std::string s(b.data() + at, size);
    const auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

} // namespace

PhoneEntry PhoneEntry::Make(std::string_view company, std::string_view name,
                            std::string_view number) {
    PhoneEntry e;
    PutPadded(e.bytes, kCompany, kCompanySize, company);
    e.bytes[kCompany + kCompanySize] = '\t';
    PutPadded(e.bytes, kName, kNameSize, name);
    e.bytes[kName + kNameSize] = '\t';
    PutPadded(e.bytes, kNumber, kNumberSize, number);
    return e;
}

std::string PhoneEntry::company() const {
    return Trimmed(bytes, kCompany, kCompanySize);
}
std::string PhoneEntry::name() const {
    return Trimmed(bytes, kName, kNameSize);
}
std::string PhoneEntry::number() const {
    return Trimmed(bytes, kNumber, kNumberSize);
}

} // namespace telvora::session
