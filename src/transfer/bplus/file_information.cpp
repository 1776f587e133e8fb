// Reading the T/I fields; anything out of range is left unknown.
#include "transfer/bplus/file_information.h"

#include <array>
#include <ctime>

namespace telvora::transfer::bplus {

namespace {
// Digits beyond this many make a field unusable (no overflow).
constexpr int kMaxDigits = 15;

struct Field {
    std::optional<std::uint64_t> value;
};

// The date arrives as one YYYYMMDD number: date / 10000 is the year, the next two digits the month
// and the last two the day. Years are kept to 1980..2107, the span a DOS date can hold.
std::optional<std::int64_t> localTime(std::uint64_t date, std::uint64_t secondsOfDay) {
    const auto year = static_cast<int>(date / 10000), month = static_cast<int>(date / 100 % 100),
               day = static_cast<int>(date % 100);
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 ||
        secondsOfDay >= 24 * 3600)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = static_cast<int>(secondsOfDay / 3600);
    tm.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secondsOfDay % 60) & ~1; // DOS keeps even seconds
    // -1 lets mktime decide whether daylight saving applies, so the fields are read as local
    // wall-clock time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime returns -1 when the local time cannot be represented; that date stays unknown.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}
} // namespace

// Fields start at body offset 4. A body of 4 bytes or fewer leaves both results unknown, and a
// field with no digits leaves its value unknown.
FileInformation parseFileInformation(std::span<const std::uint8_t> body) {
    std::array<Field, 4> fields{};
    std::size_t pos = 4;
    for (Field& f : fields) {
        if (pos >= body.size()) break;
        std::uint64_t v = 0;
        int digits = 0;
        while (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') {
            v = v * 10 + (body[pos++] - '0');
            // Fifteen digits stay below 10^15, well inside 64 bits, so v cannot overflow. One more
            // digit in any field drops every field, not just this one.
            if (++digits > kMaxDigits) return {};
        }
        if (digits > 0) f.value = v;
        // Exactly one character is skipped, whatever it is, so two separators in a row make the
        // next field empty.
        ++pos; // the one separator
    }
    FileInformation out;
    out.length = fields[0].value;
    // Minutes 90 and seconds 30 give 90 * 60 + 30 = 5430, which is 01:30:30. A sum that still
    // reaches 86400 is turned down in localTime.
    if (fields[1].value && fields[2].value && fields[3].value && *fields[1].value < 24 * 60 &&
        *fields[3].value < 24 * 3600)
        out.mtime = localTime(*fields[2].value, *fields[1].value * 60 + *fields[3].value);
    return out;
}

} // namespace telvora::transfer::bplus
