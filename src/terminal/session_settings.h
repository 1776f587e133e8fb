// The terminal settings a session record asks for.
#pragma once
#include "session/session_record.h"
#include "terminal/settings.h"

#include <functional>
#include <string>
#include <string_view>

namespace telvora::terminal {

// `expandAnswerback` turns the answerback's control notation ("^M", "^^") into bytes; the
// text is taken as it is when none is given.
TerminalSettings
terminalSettingsFor(const session::SessionRecord& r,
                    const std::function<std::string(std::string_view)>& expandAnswerback = {});

} // namespace telvora::terminal
