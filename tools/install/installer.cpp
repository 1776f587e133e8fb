// The installer's run from the first screen to the exit status.
#include "installer.h"

#include "install_steps.h"
#include "questions.h"

namespace telvora::install {

namespace {

int cancelled(Console& con) {
    con.write("\n\nInstallation cancelled.\n");
    return kCancelled;
}

// Asks until the answers are confirmed; "N" starts again from the defaults.
std::optional<Answers> confirmedAnswers(Console& con, const Defaults& defaults) {
    for (;;) {
        auto a = askAnswers(con, defaults);
        if (!a) return std::nullopt;
        auto ok = confirmAnswers(con, *a);
        if (!ok) return std::nullopt;
        if (*ok) return a;
    }
}

} // namespace

int runInstaller(Console& con, const InstallSetup& setup) {
    if (!showIntroduction(con)) return cancelled(con);
    auto a = confirmedAnswers(con, setup.defaults);
    if (!a) return cancelled(con);

    auto dir = makeInstallDirectory(con, setup.drives, a->directory);
    if (!dir || !writeBatchFiles(con, *dir, a->directory, *a)) return kFailed;
    switch (copyHostaro(con, setup.drives.source, *dir, a->directory)) {
    case CopyOutcome::Copied: break;
    case CopyOutcome::Failed: return kFailed;
    case CopyOutcome::Cancelled: return cancelled(con);
    }
    con.write("\nHostaro is installed in " + a->directory +
              ".\nBHOSTARO.BAT starts it and EHOSTARO.BAT removes it.\n");
    return kInstalled;
}

} // namespace telvora::install
