// The .kbd format against bytes written out by hand, and the file reader and writer.
#include "terminal/keys/kbd_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace telvora::terminal::keys {
namespace {

namespace fs = std::filesystem;

// 680 bytes: slot 0 filled to all ten bytes with no terminator, slot 43 ESC O Q with
// stray bytes after its terminator, slot 67 DEL.
std::vector<std::uint8_t> handWritten() {
    // 680 bytes are 68 slots of ten bytes each, so slot n starts at byte n * 10: slot 43 at 430
    // and slot 67 at 670.
    std::vector<std::uint8_t> b(680, 0);
    const std::uint8_t slot0[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
    std::copy(std::begin(slot0), std::end(slot0), b.begin());
    const std::uint8_t slot43[] = {0x1b, 'O', 'Q', 0x00, 'x', 'y'};
    std::copy(std::begin(slot43), std::end(slot43), b.begin() + 430);
    b[670] = 0x7f;
    return b;
}

// Lives under the build directory. Any leftover from an earlier run is removed, so each test
// starts without the file.
fs::path scratch(const char* name) {
    auto dir = fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "kbd_file";
    fs::create_directories(dir);
    auto p = dir / name;
    fs::remove_all(p);
    return p;
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KbdFormat, DecodesSlotsFromHandWrittenBytes) {
    auto map = decodeKbd(handWritten());
    ASSERT_TRUE(map);
    // Not the tenth byte either, even though it is in the file.
    EXPECT_EQ(map->slot(0), "ABCDEFGHI"); // no terminator: the first nine bytes
    EXPECT_EQ(map->slot(1), "");
    EXPECT_EQ(map->slot(43), "\x1bOQ"); // stray bytes after the terminator ignored
    EXPECT_EQ(map->slot(67), "\x7f");
    // Slot 68 is one past the last, and like -1 it reads as empty rather than failing.
    EXPECT_EQ(map->slot(68), "");
    EXPECT_EQ(map->slot(-1), "");
}

// Equality with the hand-written bytes means the map keeps the raw ten bytes of each slot,
// including the tenth byte of slot 0 and the x, y after slot 43's terminator.
TEST(KbdFormat, EncodesTheSameBytesItDecoded) {
    auto bytes = handWritten();
    EXPECT_EQ(encodeKbd(*decodeKbd(bytes)), bytes);
}

TEST(KbdFormat, RefusesAnyOtherLength) {
    // 0, 1, one short, one over, and one slot's worth over all fail.
    for (std::size_t n : {0u, 1u, 679u, 681u, 688u}) {
        std::vector<std::uint8_t> b(n, 0);
        EXPECT_FALSE(decodeKbd(b)) << n;
    }
}

// Slot 43 covers bytes 430 to 439, so 439 is its last byte, and 433 is the byte just after "ab".
TEST(KeyMapSlots, StoreAtMostNineBytesAndNeverTouchTheNeighbour) {
    KeyMap map;
    map.setSlot(44, "neighbour");
    map.setSlot(43, "0123456789ABCDEF");
    EXPECT_EQ(map.slot(43), "012345678");
    EXPECT_EQ(map.bytes()[439], 0); // the terminator stays
    EXPECT_EQ(map.slot(44), "neighbour");
    // The embedded NUL ends the string, so "cd" is not stored.
    map.setSlot(43, std::string_view("ab\0cd", 5));
    EXPECT_EQ(map.slot(43), "ab");
    EXPECT_EQ(map.bytes()[433], 0); // rest of the slot cleared
    map.setSlot(68, "x");           // out of range: ignored
    map.setSlot(-1, "x");
    // Slot 67 staying empty shows the write to slot 68 did not land in the last slot.
    EXPECT_EQ(map.slot(67), "");
}

TEST(KbdFile, ReadsAFileOfExactly680Bytes) {
    auto p = scratch("good.kbd");
    writeBytes(p, handWritten());
    auto r = readKbdFile(p);
    ASSERT_EQ(r.status, KbdStatus::Ok);
    EXPECT_EQ(r.map.slot(43), "\x1bOQ");
}

// A size off by one either way is BadSize; a directory or a missing path is CannotOpen.
TEST(KbdFile, ReportsWhyAFileCannotBeRead) {
    auto shortFile = scratch("short.kbd");
    writeBytes(shortFile, std::vector<std::uint8_t>(679, 'a'));
    auto longFile = scratch("long.kbd");
    writeBytes(longFile, std::vector<std::uint8_t>(681, 'a'));
    auto directory = scratch("dir.kbd");
    fs::create_directories(directory);
    EXPECT_EQ(readKbdFile(shortFile).status, KbdStatus::BadSize);
    EXPECT_EQ(readKbdFile(longFile).status, KbdStatus::BadSize);
    EXPECT_EQ(readKbdFile(directory).status, KbdStatus::CannotOpen);
    EXPECT_EQ(readKbdFile(scratch("missing.kbd")).status, KbdStatus::CannotOpen);
}

// Starts from a five-byte file, so a writer that did not truncate would leave a wrong size. The
// test also checks that no ".tmp" file is left beside the result.
TEST(KbdFile, WritesTheMapAndReplacesAnOldFile) {
    auto p = scratch("out.kbd");
    writeBytes(p, std::vector<std::uint8_t>(5, 'x'));
    ASSERT_EQ(writeKbdFile(p, *decodeKbd(handWritten())), KbdStatus::Ok);
    EXPECT_EQ(readBytes(p), handWritten());
    EXPECT_FALSE(fs::exists(p.string() + ".tmp"));
}

// A default-constructed KeyMap has every slot empty.
TEST(KbdFile, ANewEmptyMapIs680ZeroBytes) {
    auto p = scratch("none.kbd");
    ASSERT_EQ(writeKbdFile(p, KeyMap{}), KbdStatus::Ok);
    EXPECT_EQ(readBytes(p), std::vector<std::uint8_t>(680, 0));
}

// scratch() has removed "nodir", so the parent of x.kbd does not exist.
TEST(KbdFile, CannotCreateInAMissingDirectory) {
    EXPECT_EQ(writeKbdFile(scratch("nodir") / "x.kbd", KeyMap{}), KbdStatus::CannotCreate);
}

} // namespace
} // namespace telvora::terminal::keys
