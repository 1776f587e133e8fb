/*
 * Formats packed DOS date and time words as text: the date bits hold the year since 1980, the
 * month and the day, the time bits hold the hour and minute, and snprintf writes each into a small
 * buffer.
 */
#include "pctopc/date_text.h"

#include <cstdio>

namespace telvora::pctopc {

std::string dosDateText(std::uint16_t date) {
    const int year = 1980 + (date >> 9);
    const int month = (date >> 5) & 15;
    const int day = date & 31;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d", month, day, year % 100);
    return buf;
}

std::string dosTimeText(std::uint16_t time) {
    const int hour = (time >> 11) & 31;
    const int minute = (time >> 5) & 63;
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d%c", shown, minute, hour < 12 ? 'a' : 'p');
    return buf;
}

} // namespace telvora::pctopc
