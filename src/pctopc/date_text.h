// DOS date and time words as the information panel shows them: "m-dd-yy" and a 12-hour
// clock "h:mma" / "h:mmp".
#pragma once
#include <cstdint>
#include <string>

namespace telvora::pctopc {

// The year is shown by its last two digits (2004 gives "04", not "124").
std::string dosDateText(std::uint16_t date);
// Hour 0 shows as 12 "a", 12 as 12 "p" (noon is after midday), 13..23 less 12 with "p".
std::string dosTimeText(std::uint16_t time);

} // namespace telvora::pctopc
