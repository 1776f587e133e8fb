// The System Defaults dialog ("SYSTEM"): edits the program-wide settings. The procedure
// works on a copy and hands it back; the caller writes the settings file. Before the
// program is set up (no session-file directory) it opens with the per-user directories
// filled in; OK offers to create every missing directory with one question.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"
#include "shell/settings.h"

namespace telvora::shell {

inline constexpr int kSystemDefaultsHelp = 516;

// The settings with the per-user directories: session files, downloads, macros and
// captures each in its own folder under the per-user data directory (userDataDir()).
ProgramSettings withPerUserDirectories(ProgramSettings s);

class SystemDefaultsProcedure : public dialogs::DialogProcedure {
public:
    SystemDefaultsProcedure(const ProgramSettings& s, base::Host& host)
        : settings_(s), host_(host) {}

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    const ProgramSettings& result() const { return settings_; }
    // Set when F1 was pressed: the context the caller opens help for.
    int helpRequested = 0;

private:
    void fill(dialogs::DialogItems& d, const ProgramSettings& s);
    bool take(dialogs::DialogItems& d);
    bool ensureDirectories(dialogs::DialogItems& d);

    ProgramSettings settings_;
    base::Host& host_;
};

} // namespace telvora::shell
