// One run of the installer on a console: introduction, questions, confirmation, then
// the directory, the batch files and the copy. Returns the exit status.
#pragma once
#include "console.h"
#include "defaults_file.h"
#include "dos_drives.h"

namespace telvora::install {

enum ExitStatus {
    kInstalled = 0,
    kFailed = 1,   // the directory, a batch file or the copy failed
    kBadSetup = 2, // bad command line or settings file
    kCancelled = 3 // Esc, or the input ended
};

struct InstallSetup {
    DriveMap drives;
    Defaults defaults;
};

int runInstaller(Console& con, const InstallSetup& setup);

} // namespace telvora::install
