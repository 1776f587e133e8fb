// Loading the session's key map: built-in by emulation, a .kbd from the session-file
// directory, and the failures that keep the previous map.
#include "terminal/keys/default_maps.h"
#include "terminal/keys/kbd_file.h"
#include "terminal/keys/key_map_loader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace telvora::terminal::keys {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh directory holding MINE.KBD, a valid map with F2 set, and SHORT.KBD, nine
// bytes long.
struct Loader : testing::Test {
    Loader() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "key_map_loader") {
        fs::remove_all(dir);
        fs::create_directories(dir);
        KeyMap custom;
        custom.setSlot(slot::F2, "custom");
        writeKbdFile(dir / "MINE.KBD", custom);
        std::ofstream(dir / "SHORT.KBD") << "too short";
    }
    fs::path dir;
    Keyboard keyboard;
};

// A messageId of 0 means success. Emulation numbers outside 0-5 (99, -1) fall back to the Ansi
// map, as 0 and 1 do.
TEST_F(Loader, AnEmptyNameTakesTheEmulationsBuiltInMap) {
    struct {
        int emulation;
        BuiltInMap map;
    } cases[] = {{0, BuiltInMap::Ansi},   {1, BuiltInMap::Ansi},  {2, BuiltInMap::None},
                 {3, BuiltInMap::Vidtex}, {4, BuiltInMap::Vt102}, {5, BuiltInMap::Vt52},
                 {99, BuiltInMap::Ansi},  {-1, BuiltInMap::Ansi}};
    for (auto c : cases) {
        EXPECT_EQ(loadSessionKeyMap("", dir, c.emulation, keyboard).messageId, 0);
        EXPECT_EQ(keyboard.map(), builtInMap(c.map)) << c.emulation;
    }
}

// The name is lowercase but the file on disk is MINE.KBD.
TEST_F(Loader, ReadsTheNamedFileWhateverTheCaseOfTheName) {
    auto r = loadSessionKeyMap("mine.kbd", dir, 4, keyboard);
    EXPECT_EQ(r.messageId, 0);
    EXPECT_EQ(keyboard.map().slot(slot::F2), "custom");
}

TEST_F(Loader, FailuresNameThePathAndKeepThePreviousMap) {
    struct {
        const char* name;
        int message;
    } cases[] = {{"SHORT.KBD", 1503}, {"NONE.KBD", 1500}, {"../MINE.KBD", 1500}, {"..", 1500}};
    for (auto c : cases) {
        // The map is set to Vt52 before each attempt, which differs from what emulation 4 would
        // load, so a failed load that changed it would show.
        keyboard.setMap(builtInMap(BuiltInMap::Vt52));
        auto r = loadSessionKeyMap(c.name, dir, 4, keyboard);
        EXPECT_EQ(r.messageId, c.message) << c.name;
        // The reported path contains the name exactly as it was given.
        EXPECT_NE(r.path.find(c.name), std::string::npos) << r.path;
        EXPECT_EQ(keyboard.map(), builtInMap(BuiltInMap::Vt52)) << c.name;
    }
}

} // namespace
} // namespace telvora::terminal::keys
