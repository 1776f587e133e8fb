// The compiled macro file against bytes written out by hand, and its safe writing.
#include "macro/tmc_format.h"
#include "macro_runner.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace telvora::macro;
using telvora::test::testDir;

namespace {

CompiledMacro sample() {
    CompiledMacro m;
    const char desc[] = "; demo";
    // Copies the six characters without a terminator; the rest of the description stays zero, as
    // the padded 50-byte field in kSampleBytes shows.
    std::copy(desc, desc + 6, m.description.begin());
    m.debug = true;
    m.intSlotCount = 14;
    m.stringStoreSize = 256;
    m.code = {1, 3, 0x8000, 0x0102, 47, 0, 0x0304};
    m.constants = {5, 0, 0, 0};
    m.intNames = {'N', 0};
    m.stringNames = {'A', '$', 0, 3, 0};
    m.dialogs = {0xAA};
    return m;
}

const std::vector<std::uint8_t> kSampleBytes = [] {
    std::vector<std::uint8_t> b = {';', ' ', 'd', 'e', 'm', 'o'};
    // The description field is 50 bytes padded with zeros; the format version byte follows at
    // offset 50.
    b.resize(50, 0);
    // Header fields are 16-bit little-endian values: 14 slots, 256 store bytes (0, 1), 4 pool
    // bytes, 7 code words, 1 dialog byte, the debug flag, 5 string-name bytes and 2 integer-name
    // bytes. Code words follow low byte first, so 0x8000 becomes 0x00, 0x80.
    const std::vector<std::uint8_t> rest = {
        'e', // format version
        14, 0, 0, 1, 4, 0, 7, 0, 1, 0, 1, 0, 5, 0, 2,
        0, // header: slots, store, pool, code,
           // dialogs, debug, string names, integer names
        1, 0, 3, 0, 0x00, 0x80, 0x02, 0x01, 47, 0, 0, 0, 0x04, 0x03, // code
        5, 0, 0, 0,                                                  // constant pool
        'N', 0,                                                      // integer names
        'A', '$', 0, 3, 0, // string names with their operand words
        0xAA};             // dialog templates
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}();

TEST(TmcFormat, EncodesTheDocumentedLayout) {
    EXPECT_EQ(encodeTmc(sample()), kSampleBytes);
}

TEST(TmcFormat, DecodesWhatItEncodes) {
    CompiledMacro m;
    ASSERT_EQ(decodeTmc(kSampleBytes, m), TmcError::None);
    EXPECT_EQ(m, sample());
    ASSERT_EQ(stringNameList(m).size(), 1u);
    EXPECT_EQ(stringNameList(m)[0].name, "A$");
    EXPECT_EQ(intNameList(m), std::vector<std::string>{"N"});
}

TEST(TmcFormat, RefusesOtherVersionsBeforeLookingFurther) {
    std::vector<std::uint8_t> b = kSampleBytes;
    b[50] = 'd';
    CompiledMacro m;
    EXPECT_EQ(decodeTmc(b, m), TmcError::WrongVersion);
    // Only the version byte is left, and the file is still refused as WrongVersion, not TooShort.
    b.resize(51);
    EXPECT_EQ(decodeTmc(b, m), TmcError::WrongVersion);
}

TEST(TmcFormat, RefusesEveryTruncation) {
    CompiledMacro m;
    // Every prefix of the sample, from empty to one byte short, is TooShort, including the
    // prefixes that end before the version byte.
    for (std::size_t n = 0; n < kSampleBytes.size(); ++n) {
        std::vector<std::uint8_t> b(kSampleBytes.begin(), kSampleBytes.begin() + long(n));
        EXPECT_EQ(decodeTmc(b, m), TmcError::TooShort) << n;
    }
}

TEST(TmcFormat, FailedWriteLeavesTheOlderFileIntact) {
    auto dir = testDir("tmc_write");
    const std::string path = (dir / "old.tmc").string();
    { std::ofstream(path) << "older contents"; }
    // a file size limit makes the write come up short, as a full disk would
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the 20-byte limit fails with an error instead of ending
    // the process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteError failed = writeTmcFile(path, sample());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(failed, WriteError::ShortWrite);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "older contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no leftovers

    // Without the limit the same write succeeds and replaces the older file with exactly the
    // sample bytes.
    EXPECT_EQ(writeTmcFile(path, sample()), WriteError::None);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(readFileBytes(path, back));
    EXPECT_EQ(back, kSampleBytes);
    EXPECT_EQ(writeTmcFile((dir / "no-such-dir" / "x.tmc").string(), sample()),
              WriteError::CannotCreate);
}

} // namespace
