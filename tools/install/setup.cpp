// Checking the command line's directories and finding the settings file.
#include "setup.h"

namespace telvora::install {

namespace fs = std::filesystem;

namespace {

// Uses the error_code overload, so a missing or unreadable path gives false instead of throwing.
bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

SetupResult bad(std::string what) {
    SetupResult r;
    r.error = std::move(what);
    return r;
}

} // namespace

// The checks run in order: each --drive mapping, then the source directory, then the settings
// file. The first failure returns a result with ok false and its message, and ok becomes true only
// after the defaults load.
SetupResult buildSetup(const Options& o, const fs::path& exeDir, std::string_view dataDirFromBin) {
    SetupResult r;
    for (const auto& [letter, dir] : o.drives) {
        if (!isDirectory(dir))
            return bad("--drive " + std::string(1, letter) + "=" + dir.string() +
                       ": not a directory");
        r.setup.drives.map(letter, dir);
    }
    // Without --source, files are taken from the installer's own directory.
    r.setup.drives.source = o.source.empty() ? exeDir : o.source;
    if (!isDirectory(r.setup.drives.source))
        return bad("--source " + r.setup.drives.source.string() + ": not a directory");

    fs::path file = o.defaultsFile;
    // An explicit --defaults file skips the search, and a wrong explicit file fails in
    // loadDefaults instead.
    if (file.empty()) {
        file = findDefaultsFile(exeDir, dataDirFromBin);
        if (file.empty())
            return bad(std::string("cannot find ") + kDefaultsFileName + " beside " +
                       exeDir.string() + " or in its data folder; name one with --defaults");
    }
    DefaultsResult d = loadDefaults(file);
    if (!d.ok) return bad(d.error);
    r.setup.defaults = d.values;
    r.ok = true;
    return r;
}

} // namespace telvora::install
