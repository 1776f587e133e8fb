// Time built-ins: 32-bit counts of seconds since 1 January 1970 00:00:00 UTC, shown and
// made in local time as the C library's local time functions do.
#include "macro/core_builtins.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

namespace telvora::macro {

namespace {

using R = StepResult;

// The asctime() form without its line feed, "Tue Nov 13 14:05:00 1990", in English
// whatever the locale.
R strTime(BuiltinCall& c) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::time_t(c.intArg(0));
    std::tm tm{};
    if (!::localtime_r(&t, &tm) || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 ||
        tm.tm_mon > 11) {
        c.setResult(std::string_view(""));
        return R::Next;
    }
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[tm.tm_wday],
                                months[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                                tm.tm_year + 1900);
    c.setResult(std::string_view(text, n > 0 ? std::size_t(n) : 0));
    return R::Next;
}

// INTTIME(hour, day, month, year): hour:00:00 local time; month 1-12, year from 1900.
// Fields out of range carry over as mktime() does; -1 when the time is not a 32-bit value.
R intTime(BuiltinCall& c) {
    std::tm tm{};
    tm.tm_hour = c.intArg(0);
    tm.tm_mday = c.intArg(1);
    tm.tm_mon = int(std::int64_t(c.intArg(2)) - 1); // wraps, never overflows
    tm.tm_year = c.intArg(3);
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const bool fits = t >= std::numeric_limits<std::int32_t>::min() &&
                      t <= std::numeric_limits<std::int32_t>::max();
    c.setResult(fits ? std::int32_t(t) : -1);
    return R::Next;
}

} // namespace

void registerTimeBuiltins(Builtins& b) {
    b.set(Op::TimeQ, [](BuiltinCall& c) {
        c.setResult(std::int32_t(std::time(nullptr)));
        return R::Next;
    });
    b.set(Op::StrTime, strTime);
    b.set(Op::IntTime, intTime);
}

} // namespace telvora::macro
