#include "dialogs/dialog_items.h"
#include "shell/settings.h"
#include "shell/system_defaults.h"
#include "support/fake_host.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace telvora::shell;
using telvora::dialogs::MemoryDialogItems;
using telvora::dialogs::Notify;
namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, std::string>;

KeyLookup lookupIn(const Store& m) {
    return [&m](const char* section, const char* key) -> std::optional<std::string> {
        auto it = m.find(std::string(section) + "/" + key);
        if (it == m.end()) return std::nullopt;
        return it->second;
    };
}

KeyStore storeIn(Store& m) {
    return [&m](const char* section, const char* key, const std::string& v) {
        m[std::string(section) + "/" + key] = v;
    };
}

fs::path freshDir(const char* name) {
    auto p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    return p;
}

} // namespace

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
    EXPECT_EQ(m["Telvora/Protocol Timing"], "SLOPPY");
    EXPECT_EQ(m["Telvora/Backup"], "TRUE");
    EXPECT_EQ(m["Telvora/Auto Size"], "1");
    auto r = readSettings(lookupIn(m));
    EXPECT_EQ(r.timing, ProtocolTiming::Sloppy);
    EXPECT_TRUE(r.backup && r.autoSize && !r.blockCursor);
    EXPECT_EQ(r.phonePrefix, "9,");
}

TEST(SystemDefaults, SetDefaultsThenOkPutsTheDataDirectoryInAllFourKeys) {
    auto data = freshDir("tv-sysdef-data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    telvora::test::FakeHost host; // answers Yes to "create?"
    SystemDefaultsProcedure proc(ProgramSettings{}, host);
    auto t = telvora::dialogs::builtInDialog("SYSTEM");
    ASSERT_TRUE(t);
    MemoryDialogItems d(*t);
    proc.init(d);
    proc.command(d, 124, Notify::Clicked);
    proc.command(d, 111, Notify::Clicked);
    ASSERT_TRUE(d.ended());
    const std::string own = (data / "telvora").string();
    EXPECT_EQ(proc.result().tfsDir.value_or(""), own);
    EXPECT_EQ(proc.result().downloadDir, own);
    EXPECT_EQ(proc.result().macroDir, own);
    EXPECT_EQ(proc.result().captureDir, own);
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_EQ(host.boxes.at(0).textId, 1701);
}

TEST(SystemDefaults, DecliningToCreateKeepsTheDialogOpen) {
    auto missing = freshDir("tv-sysdef-missing");
    telvora::test::FakeHost host;
    host.answers = {Button::No};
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
    proc.command(d, 516, Notify::Help);
    EXPECT_EQ(proc.helpRequested, 516);
}
