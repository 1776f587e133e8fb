// Making the directory, writing the batch files, copying the resident program.
#include "install_steps.h"

#include "file_output.h"

namespace telvora::install {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFile = "HOSTARO.COM";

std::string dosJoin(const std::string& dir, const char* name) {
    bool bare = dir.empty() || dir.back() == '\\' || dir.back() == ':';
    return dir + (bare ? "" : "\\") + name;
}

// The file `name` in `dir`, reusing an existing entry that differs only in case.
fs::path target(const fs::path& dir, const char* name) {
    return findEntry(dir, name).value_or(dir / name);
}

bool writeBatch(Console& con, const fs::path& dir, const std::string& dosDir, const char* name,
                const std::string& line) {
    std::string error = writeWholeFile(target(dir, name), line, 0600);
    if (error.empty()) return true;
    con.write("\nCannot Create File -" + dosJoin(dosDir, name) + " (" + error + ")\n");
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
    auto source = findEntry(sourceDir, kProgramFile);
    if (!source) {
        con.write("Cannot Find " + std::string(kProgramFile) + " in " + sourceDir.string() + "\n" +
                  kProgramFile + " was not copied.\n");
        return CopyOutcome::Failed;
    }
    con.write("Copying " + source->string() + "   to  " + dosDir);
    if (con.keyWaiting() && con.readKey().kind == KeyKind::Esc) {
        con.write("\n");
        return CopyOutcome::Cancelled;
    }
    std::string error = copyWholeFile(*source, target(dir, kProgramFile));
    con.clearLine();
    if (error.empty()) return CopyOutcome::Copied;
    con.write("Cannot Copy File -" + error + "\n" + kProgramFile + " was not copied.\n");
    return CopyOutcome::Failed;
}

} // namespace telvora::install
