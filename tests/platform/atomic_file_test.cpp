// Atomic replace: the old file survives every failure, the mode is what was asked.
#include "file_fixture.h"
#include "platform/atomic_file.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace telvora::platform;
using telvora::platform::test::ScratchDir;

namespace {

using AtomicFile = ScratchDir;

// Only the permission bits are kept, because the 07777 mask drops the file-type bits. If stat
// fails, st stays zeroed and the result is 0, which no test here expects.
mode_t modeOf(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(AtomicFile, CreatesAndReplacesWithTheModeAsked) {
    std::string p = path("session.tsf");
    ASSERT_TRUE(replaceFile(p, "first", 0600));
    EXPECT_EQ(contents(p), "first");
    EXPECT_EQ(modeOf(p), 0600u);
    // The length 15 is "second" (6), the NUL (1) and "with nul" (8). The explicit length keeps the
    // NUL and the bytes after it, so replaceFile must write all the bytes, not a C string.
    ASSERT_TRUE(replaceFile(p, std::string("second\0with nul", 15), 0644));
    EXPECT_EQ(contents(p), std::string("second\0with nul", 15));
    EXPECT_EQ(modeOf(p), 0644u);
    ASSERT_TRUE(replaceFile(p, "third", 0600)); // an existing 0644 file becomes 0600
    EXPECT_EQ(modeOf(p), 0600u);
    // Three replacements leave a single entry, session.tsf.
    EXPECT_EQ(entryCount(), 1u); // no temporary file left behind
}

TEST_F(AtomicFile, FailedWriteLeavesTheOldFile) {
    std::string p = path("telvora.ini");
    put(p, "old contents");
    // A file-size limit makes the write fail half-way (EFBIG), as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileResult r = replaceFile(p, std::string(100000, 'x'));
    // The limit and the handler are restored before any check runs, so the expectations and the
    // later tests work without the small limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(r);
    EXPECT_EQ(r.errnum, EFBIG);
    EXPECT_NE(r.reason.find(p), std::string::npos);
    EXPECT_EQ(contents(p), "old contents");
    // One entry means the partly written temporary file was removed.
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFile, UnwritableDirectoryIsAnErrorWithReason) {
    FileResult r = replaceFile(path("no-such-dir/file"), "data");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.errnum, ENOENT);
    EXPECT_NE(r.reason.find("No such file or directory"), std::string::npos);
    // Root passes the directory permission check, so the read-only case is tested only for other
    // users.
    if (geteuid() != 0) { // root writes into a read-only directory anyway
        std::string p = path("kept");
        put(p, "old");
        // With mode 0555 nothing new can be created in the directory, so replaceFile must fail
        // before it touches "kept". Mode 0755 is restored before the checks so the fixture can
        // still clean up.
        chmod(dir_.c_str(), 0555);
        FileResult denied = replaceFile(p, "new");
        chmod(dir_.c_str(), 0755);
        EXPECT_FALSE(denied);
        EXPECT_EQ(contents(p), "old");
    }
}

TEST_F(AtomicFile, ReplacingADirectoryFailsAndCleansUp) {
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_directory(path("sub/inner"));
    FileResult r = replaceFile(path("sub"), "data");
    EXPECT_FALSE(r);
    EXPECT_TRUE(std::filesystem::is_directory(path("sub")));
    // The one remaining entry is "sub" itself, still a directory with "inner" in it, so no
    // temporary file is left beside it.
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(AtomicFile, SymbolicLinkIsKept) {
    std::string target = path("real.ini"), link = path("link.ini");
    put(target, "old");
    // The link target is relative, so it resolves inside the scratch directory.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(replaceFile(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
    // The two entries are the link and its target. The new contents went to the target, and the
    // link stayed a link.
    EXPECT_EQ(entryCount(), 2u);
}

TEST_F(AtomicFile, ReadIsBounded) {
    std::string p = path("big");
    put(p, std::string(5000, 'a'));
    // The size bound is inclusive: 5000 bytes under a limit of 5000 pass, and the same file under
    // 4999 fails with EFBIG.
    ReadResult ok = readFile(p, 5000);
    ASSERT_TRUE(ok.data);
    EXPECT_EQ(ok.data->size(), 5000u);
    ReadResult tooBig = readFile(p, 4999);
    EXPECT_FALSE(tooBig.data);
    EXPECT_EQ(tooBig.errnum, EFBIG);
    EXPECT_EQ(readFile(path("missing")).errnum, ENOENT);
}

} // namespace
