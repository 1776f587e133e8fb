/*
 * Checks settings persistence and the System Defaults dialog. Settings are read and written
 * through callbacks over a map keyed "section/key", so no file is involved. The dialog tests run
 * SystemDefaultsProcedure against in-memory items of the built-in SYSTEM dialog. XDG_DATA_HOME
 * points at a fresh temporary directory, so the per-user folders are made there.
 */
#include "dialogs/dialog_items.h"
#include "shell/settings.h"
#include "shell/system_defaults.h"
#include "support/fake_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace telvora::shell;
namespace base = telvora::base;
using telvora::dialogs::MemoryDialogItems;
using telvora::dialogs::Notify;
namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, std::string>;

// The map is captured by reference and must outlive the lookup. A temporary Store passed straight
// to readSettings lives until that full expression ends.
KeyLookup lookupIn(const Store& m) {
    return [&m](const char* section, const char* key) -> std::optional<std::string> {
        auto it = m.find(std::string(section) + "/" + key);
        if (it == m.end()) return std::nullopt;
        return it->second;
    };
}

// Writes overwrite, so the last value stored for a key wins.
KeyStore storeIn(Store& m) {
    return [&m](const char* section, const char* key, const std::string& v) {
        m[std::string(section) + "/" + key] = v;
    };
}

// Removes whatever an earlier run left but does not create the directory; each test decides
// whether it exists.
fs::path freshDir(const char* name) {
    auto p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    return p;
}

} // namespace

// How fallbacks work: "fast" is no known timing and reads as Normal, "yes" is not TRUE, and "1"
// does turn a boolean on. Port index 1 takes Ports/COM2, index 0 falls back to /dev/ttyS0, and
// index 9 to /dev/ttyS3. An empty TfsDir reads as unset.
TEST(Settings, ReadsKeysWithTheirFallbacks) {
    Store m{{"Telvora/TfsDir", "/s"},
            {"Telvora/Protocol Timing", "fast"},
            {"Telvora/Backup", "yes"},
            {"Telvora/Block Cursor", "1"},
            {"Ports/COM2", "exec:bash -l"}};
    auto s = readSettings(lookupIn(m));
    EXPECT_EQ(s.tfsDir.value_or(""), "/s");
    EXPECT_EQ(s.timing, ProtocolTiming::Normal);
    EXPECT_FALSE(s.backup); // only "TRUE" is true
    EXPECT_TRUE(s.blockCursor);
    EXPECT_EQ(portDevice(s, 1), "exec:bash -l");
    EXPECT_EQ(portDevice(s, 0), "/dev/ttyS0");
    EXPECT_EQ(portDevice(s, 9), "/dev/ttyS3");
    EXPECT_FALSE(readSettings(lookupIn(Store{{"Telvora/TfsDir", ""}})).tfsDir);
}

TEST(Settings, WriteThenReadGivesTheSameValues) {
    ProgramSettings s;
    s.tfsDir = "/a";
    s.timing = ProtocolTiming::Sloppy;
    s.backup = true;
    s.autoSize = true;
    s.phonePrefix = "9,";
    Store m;
    writeSettings(s, storeIn(m));
    // Timing is written in capitals. The two booleans use different spellings, TRUE and 1, and
    // both read back as true.
    EXPECT_EQ(m["Telvora/Protocol Timing"], "SLOPPY");
    EXPECT_EQ(m["Telvora/Backup"], "TRUE");
    EXPECT_EQ(m["Telvora/Auto Size"], "1");
    auto r = readSettings(lookupIn(m));
    EXPECT_EQ(r.timing, ProtocolTiming::Sloppy);
    EXPECT_TRUE(r.backup && r.autoSize && !r.blockCursor);
    EXPECT_EQ(r.phonePrefix, "9,");
}

// A first start: the dialog opens with a folder per kind under the data directory, and
// one question creates every missing one.
TEST(SystemDefaults, FirstStartOffersPerUserFoldersAndCreatesThemAfterOneQuestion) {
    auto data = freshDir("tv-sysdef-data");
    // Overwrites XDG_DATA_HOME for the rest of the process, so later tests see it too.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    telvora::test::FakeHost host; // answers Yes to "create?"
    SystemDefaultsProcedure proc(ProgramSettings{}, host);
    auto t = telvora::dialogs::builtInDialog("SYSTEM");
    ASSERT_TRUE(t);
    MemoryDialogItems d(*t);
    proc.init(d);
    const fs::path own = data / "telvora";
    EXPECT_EQ(d.text(101), (own / "sessions").string());
    // Clicking 111 asks once, in box 1701, which lists every missing folder. The default Yes
    // creates them all and ends the dialog.
    proc.command(d, 111, Notify::Clicked);
    ASSERT_TRUE(d.ended());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].textId, 1701);
    EXPECT_EQ(proc.result().tfsDir.value_or(""), (own / "sessions").string());
    EXPECT_EQ(proc.result().downloadDir, (own / "downloads").string());
    EXPECT_EQ(proc.result().macroDir, (own / "macros").string());
    EXPECT_EQ(proc.result().captureDir, (own / "captures").string());
    for (const char* sub : {"sessions", "downloads", "macros", "captures"}) {
        EXPECT_TRUE(fs::is_directory(own / sub)) << sub;
        EXPECT_NE(host.boxes[0].text.find((own / sub).string()), std::string::npos) << sub;
    }
}

// Set Defaults brings back the per-user folders over changed fields; a folder that cannot
// be made is named and keeps the dialog open on it.
TEST(SystemDefaults, SetDefaultsRefillsAndAnUncreatableFolderKeepsTheDialog) {
    auto data = freshDir("tv-sysdef-setdef");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    fs::create_directories(data / "telvora");
    // A regular file where the macros folder goes makes that one folder impossible to create.
    std::ofstream(data / "telvora" / "macros") << "a file where the folder should be";
    telvora::test::FakeHost host;
    ProgramSettings s;
    s.tfsDir = "/elsewhere";
    SystemDefaultsProcedure proc(s, host);
    MemoryDialogItems d(*telvora::dialogs::builtInDialog("SYSTEM"));
    proc.init(d);
    EXPECT_EQ(d.text(101), "/elsewhere");
    // 125 is checked so that Set Defaults (124) can be seen clearing it while refilling 101.
    d.setChecked(125, true);
    proc.command(d, 124, Notify::Clicked);
    EXPECT_EQ(d.text(101), (data / "telvora" / "sessions").string());
    EXPECT_FALSE(d.checked(125));
    proc.command(d, 111, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    // The first box is the create question, answered Yes by default. The second, 1710, names the
    // folder that failed, and focus moves to 104.
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].textId, 1710);
    EXPECT_NE(host.boxes[1].text.find("macros"), std::string::npos);
    EXPECT_EQ(d.focusId(), 104);
}

TEST(SystemDefaults, DecliningToCreateKeepsTheDialogOpen) {
    auto missing = freshDir("tv-sysdef-missing");
    telvora::test::FakeHost host;
    // No to the create question: nothing is made and the dialog stays open.
    host.answers = {base::Button::No};
    ProgramSettings s;
    s.tfsDir = missing.string();
    SystemDefaultsProcedure proc(s, host);
    MemoryDialogItems d(*telvora::dialogs::builtInDialog("SYSTEM"));
    proc.init(d);
    proc.command(d, 111, Notify::Clicked);
    EXPECT_FALSE(d.ended());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_NE(host.boxes.at(0).text.find(missing.string()), std::string::npos);
}

TEST(SystemDefaults, F1AsksForItsHelpContext) {
    telvora::test::FakeHost host;
    SystemDefaultsProcedure proc(ProgramSettings{}, host);
    MemoryDialogItems d(*telvora::dialogs::builtInDialog("SYSTEM"));
    // A Help notification for 516 records that id for the caller to show.
    proc.command(d, 516, Notify::Help);
    EXPECT_EQ(proc.helpRequested, 516);
}
