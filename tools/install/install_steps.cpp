// Making the directory, writing the batch files, copying the resident program.
#include "install_steps.h"

#include "platform/atomic_file.h"
#include "platform/dos_names.h"

#include <cerrno>

namespace telvora::install {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFile = "HOSTARO.COM";
constexpr std::size_t kProgramMax = 1u << 20;

std::string dosJoin(const std::string& dir, const char* name) {
    bool bare = dir.empty() || dir.back() == '\\' || dir.back() == ':';
    return dir + (bare ? "" : "\\") + name;
}

// The file `name` in `dir`, reusing an existing entry that differs only in case.
// Files are written under a temporary name and renamed into place, so a failure never
// leaves half a file behind.
std::string target(const fs::path& dir, const char* name) {
    return (dir / platform::findInDirectory(dir, name).value_or(name)).string();
}

bool writeBatch(Console& con, const fs::path& dir, const std::string& dosDir, const char* name,
                const std::string& line) {
    auto written = platform::replaceFile(target(dir, name), line, 0600);
    if (written) return true;
    con.write("\nCannot Create File -" + dosJoin(dosDir, name) + "\n(" + written.reason + ")\n");
    return false;
}

} // namespace

std::optional<fs::path> makeInstallDirectory(Console& con, const DriveMap& drives,
                                             const std::string& dosDir) {
    auto dir = makeDosDirectory(drives, dosDir);
    if (dir) return dir;
    con.write("\n" + dosDir + " Directory Cannot Be Made!\n");
    if (char l = driveLetter(dosDir); l && drives.dir(l).empty()) {
        con.write("Drive " + std::string(1, l) +
                  ": stands for no directory here; name one with --drive " + std::string(1, l) +
                  "=DIRECTORY.\n");
    }
    return std::nullopt;
}

bool writeBatchFiles(Console& con, const fs::path& dir, const std::string& dosDir,
                     const Answers& a) {
    return writeBatch(con, dir, dosDir, "BHOSTARO.BAT", startLine(a)) &&
           writeBatch(con, dir, dosDir, "EHOSTARO.BAT", stopLine(a));
}

CopyOutcome copyHostaro(Console& con, const fs::path& sourceDir, const fs::path& dir,
                        const std::string& dosDir) {
    con.write("\nCoping file to designated directory\n");
    auto name = platform::findInDirectory(sourceDir, kProgramFile);
    if (!name) {
        con.write("Cannot Find " + std::string(kProgramFile) + " in " + sourceDir.string() + "\n" +
                  kProgramFile + " was not copied.\n");
        return CopyOutcome::Failed;
    }
    std::string source = (sourceDir / *name).string();
    con.write("Copying " + source + "   to  " + dosDir);
    if (con.keyWaiting() && con.readKey().kind == KeyKind::Esc) {
        con.write("\n");
        return CopyOutcome::Cancelled;
    }
    // A DOS program file is under 64 KB; the bound only stops a wrong file filling memory.
    auto program = platform::readFile(source, kProgramMax);
    platform::FileResult written{false, program.reason, program.errnum};
    if (program.data)
        written = platform::replaceFile(target(dir, kProgramFile), *program.data, 0644);
    con.clearLine();
    if (written) return CopyOutcome::Copied;
    con.write("Cannot Copy File -" + source + "\n(" + written.reason + ")\n" + kProgramFile +
              " was not copied.\n");
    return CopyOutcome::Failed;
}

} // namespace telvora::install
