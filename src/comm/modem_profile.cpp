/*
 * Builds the dialer's ModemProfile and DialRequest from a stored session record: the command
 * texts, the result codes, the modem flags, the redial settings and the port speed, plus the
 * number to dial and the session's mode. The two are built separately and handed to ModemDialer
 * together.
 */
#include "comm/modem_profile.h"

#include "comm/port_config.h"
#include "session/session_limits.h"

namespace telvora::comm {

ModemProfile ModemProfileFromRecord(const session::SessionRecord& r) {
    using session::TextOf;
    ModemProfile p;
    p.init = TextOf(r.modemInit);
    p.activeDcd = TextOf(r.modemActiveDcd);
    p.ignoreDtr = TextOf(r.modemIgnoreDtr);
    p.disconnect = TextOf(r.modemDisconnect);
    p.errorFreeInit = TextOf(r.modemErrorFreeInit);
    p.answer = TextOf(r.modemAnswer);
    p.speakerVol = TextOf(r.modemSpeakerVol);
    p.speakerCtl = TextOf(r.modemSpeakerCtl);
    p.dialPrefix = TextOf(r.modemDialPrefix);
    p.dialSuffix = TextOf(r.modemDialSuffix);
    for (std::size_t i = 0; i < p.resultCodes.size(); ++i) {
        int code = r.resultCodes[i];
        // Field 0, OK, is kept even when 0, because 0 is the Hayes OK code; any other field
        // holding 0 stays empty and matches nothing.
        if (i == 0 || code != 0) p.resultCodes[i] = code;
    }
    p.fixBaud = (r.modemFlags & session::kFixBaud) != 0;
    p.skipUnused = (r.modemFlags & session::kSkipUnused) != 0;
    p.redialEnabled = r.redialEnabled != 0;
    p.redialWaitSeconds = r.redialWaitSeconds;
    p.redialAttempts = r.redialAttempts;
    // The speed comes from the record's baud index; at connect it is compared with the connect
    // speed to decide on a switch.
    p.portBaud = static_cast<int>(SpeedOf(session::BaudIndex(r)));
    return p;
}

DialRequest DialRequestFromRecord(const session::SessionRecord& r, const std::string& globalPrefix,
                                  bool answerMode) {
    DialRequest q;
    // PC-to-PC sessions dial the number in their other phone field.
    q.number =
        session::TextOf(r.sessionType == session::kPcToPcSession ? r.hostaroPhone : r.dialNumber);
    q.globalPrefix = globalPrefix;
    q.answerMode = answerMode;
    q.phoneSession = r.sessionType == session::kPhoneSession;
    return q;
}

} // namespace telvora::comm
