// The dialer's settings and request from a session record: the command strings, the
// result codes (a 0 in any field but OK reads as an empty field and matches nothing; no
// Hayes result other than OK is 0), the flags, redial, and the number to dial.
#pragma once
#include "comm/modem_dialer.h"
#include "session/session_record.h"

#include <string>

namespace telvora::comm {

ModemProfile ModemProfileFromRecord(const session::SessionRecord& r);
// The number of a Terminal or PC-to-PC session (`hostaroPhone` for PC to PC).
DialRequest DialRequestFromRecord(const session::SessionRecord& r, const std::string& globalPrefix,
                                  bool answerMode);

} // namespace telvora::comm
