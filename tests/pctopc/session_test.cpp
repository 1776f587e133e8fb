// Whole sessions between our link and file manager and tvhost on a pty: the same road
// the running program takes, with a real host at the other end.
#include "host_rig.h"
#include "pctopc/results.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::pctopc;
namespace fs = std::filesystem;

namespace {

// Each test stamps its files with this time or with even offsets of it, so the dates read back
// after a trip through the host can be compared exactly.
constexpr std::int64_t kStamp = 1700000000; // even: DOS keeps seconds in steps of two

// Tests that need host files in place before logon build rig themselves; the others call start(),
// which leaves the file manager open on the host's first listing.
class Session : public ::testing::Test {
protected:
    // Builds a rig named after the running test, lets a subclass add files through setUpFiles,
    // logs on and checks the privilege the password earned, then opens the file manager and waits
    // for its first job. The defaults log on with the super password of the start line, in lower
    // case, and expect privilege 3.
    void start(const std::string& startLine = "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r",
               const std::string& password = "plumb", int privilege = 3) {
        rig = std::make_unique<test::HostRig>(test::RigOptions{
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), startLine, 0});
        ASSERT_TRUE(rig->ok()) << rig->error();
        // Called after the rig exists, since hostDir and localDir come from it, and before logon,
        // so the first listing already shows the files.
        setUpFiles();
        ASSERT_EQ(rig->logon(password), kOk);
        ASSERT_EQ(rig->link().privilege(), privilege);
        fm().open();
        // The tests follow each file-manager action that talks to the host with finishJob and
        // compare its result against kOk.
        ASSERT_EQ(rig->finishJob(), kOk);
    }
    virtual void setUpFiles() {}
    FileManager& fm() { return rig->manager(); }
    // hostDir is listed by the host as C:\, so host("X") is the remote file C:\X.
    fs::path host(const std::string& n) const { return rig->hostDir() / n; }
    fs::path local(const std::string& n) const { return rig->localDir() / n; }

    std::unique_ptr<test::HostRig> rig;
};

} // namespace

// The rig is built here rather than in start() so the host files exist before the first listing.
// Only names that fit the DOS pattern are listed, in upper case: "not a dos name.txt" is left out
// and Readme.txt shows as README.TXT.
TEST_F(Session, ListsTheRemoteDirectory) {
    rig = std::make_unique<test::HostRig>(
        test::RigOptions{"list", "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r", 0});
    fs::create_directories(rig->hostDir() / "Sub");
    test::writeFile(rig->hostDir() / "Readme.txt", {'h', 'i'});
    test::writeFile(rig->hostDir() / "not a dos name.txt", {'x'});
    // Mixed-case "Plumb" logs on against PLUMB in the start line.
    ASSERT_EQ(rig->logon("Plumb"), kOk);
    fm().open();
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(fm().remote().directory, "C:\\");
    EXPECT_EQ(fm().remote().files, std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(fm().remote().subdirs, std::vector<std::string>{"SUB"});
    EXPECT_EQ(fm().remote().drives, std::vector<int>{2});
    ASSERT_TRUE(fm().changeRemoteDir("SUB"));
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(fm().remote().directory, "C:\\SUB");
    // Below the root the only subdirectory listed is "..", the way back up.
    EXPECT_EQ(fm().remote().subdirs, std::vector<std::string>{".."});
    ASSERT_TRUE(fm().changeRemoteDir(".."));
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(fm().remote().directory, "C:\\");

    // The link had the stream from its start: nothing of the host's answers reached the
    // terminal. Once it lets go, what the host sends is the terminal's.
    EXPECT_TRUE(rig->receive().claimed());
    EXPECT_TRUE(rig->terminalBytes().empty());
    rig->releaseLine();
    EXPECT_FALSE(rig->receive().claimed());
    // The link still sends the command but no longer reads the reply, so runUntil waits up to 20 s
    // for the reply bytes to reach the terminal instead.
    rig->link().command(PacketType::CurrentDirectory, {});
    EXPECT_TRUE(
        rig->runUntil([&] { return !rig->terminalBytes().empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(rig->terminalBytes().front(), kAck); // the host's answer to our command
}

// Names change case on the way: FROMHOST.BIN lands as fromhost.bin and tohost.bin as TOHOST.BIN.
// The two dates differ by an hour, so each direction's date is checked on its own.
TEST_F(Session, CopiesBothWaysByteExactWithDatesKept) {
    start();
    const auto remoteData = test::randomBytes(70000, 1), localData = test::randomBytes(4096, 2);
    test::writeFile(host("FROMHOST.BIN"), remoteData, kStamp);
    test::writeFile(local("tohost.bin"), localData, kStamp + 3600);
    // The host file was written after start()'s listing, so the remote side is listed again before
    // the name can be selected.
    fm().relistRemote();
    ASSERT_EQ(rig->finishJob(), kOk);
    fm().remoteSelected = {"FROMHOST.BIN"};
    ASSERT_TRUE(fm().copy(Side::Remote));
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(test::readFile(local("fromhost.bin")), remoteData);
    EXPECT_EQ(test::mtimeOf(local("fromhost.bin")), kStamp);
    // The same holds on the local side: tohost.bin appears only after the local list is read
    // again.
    fm().refreshLocal();
    fm().localSelected = {"tohost.bin"};
    ASSERT_TRUE(fm().copy(Side::Local));
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(test::readFile(host("TOHOST.BIN")), localData); // a multiple of 1024
    EXPECT_EQ(test::mtimeOf(host("TOHOST.BIN")), kStamp + 3600);
    EXPECT_TRUE(rig->questions().shown.empty());
}

TEST_F(Session, IdenticalFilesAreSkippedBothWays) {
    start();
    // Same size, date and time: taken as the same file, so the differing bytes stay.
    test::writeFile(host("SAME.TXT"), {'r', 'r', 'r'}, kStamp);
    test::writeFile(local("same.txt"), {'l', 'l', 'l'}, kStamp);
    fm().relistRemote();
    rig->finishJob();
    fm().remoteSelected = {"SAME.TXT"};
    // Both copies end with kOk although neither writes a byte, and no question about replacing is
    // asked.
    fm().copy(Side::Remote);
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(test::readFile(local("same.txt")), (std::vector<std::uint8_t>{'l', 'l', 'l'}));
    fm().localSelected = {"same.txt"};
    fm().copy(Side::Local);
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(test::readFile(host("SAME.TXT")), (std::vector<std::uint8_t>{'r', 'r', 'r'}));
    EXPECT_TRUE(rig->questions().asked.empty());
}

// The copy is cancelled once more than 30000 bytes have arrived; cancel(true) keeps the partial
// file, and a second copy of the same file must continue from its size rather than start again.
TEST_F(Session, CancelAndKeepThenResumeFromThePartialSize) {
    start();
    const auto data = test::randomBytes(400000, 3);
    test::writeFile(host("BIG.BIN"), data, kStamp);
    fm().relistRemote();
    rig->finishJob();
    fm().remoteSelected = {"BIG.BIN"};
    fm().copy(Side::Remote);
    bool cancelled = false;
    // runUntil calls the predicate until it returns true; the cancelled flag makes sure the cancel
    // is issued only once.
    rig->runUntil([&] {
        if (!cancelled && rig->link().progress().bytesDone > 30000) {
            fm().cancel(true);
            cancelled = true;
        }
        return !fm().running();
    });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(fm().lastResult(), kUserCancelled);
    const auto partial = fs::file_size(local("big.bin"));
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, data.size());
    EXPECT_EQ(test::mtimeOf(local("big.bin")), kStamp); // so the next copy can resume it

    fm().remoteSelected = {"BIG.BIN"};
    fm().copy(Side::Remote);
    std::uint64_t resumedAt = 0;
    rig->runUntil([&] {
        // The test expects offset to equal the partial size, so offset holds where the active copy
        // began, not how far it has got.
        if (fm().currentCopy().active) resumedAt = fm().currentCopy().offset;
        return !fm().running();
    });
    EXPECT_EQ(fm().lastResult(), kOk);
    EXPECT_EQ(resumedAt, partial);
    EXPECT_EQ(test::readFile(local("big.bin")), data);
    EXPECT_TRUE(rig->questions().asked.empty()); // a resume asks nothing
}

// The local file is longer than the host's (5 bytes against 3) with the same date, so it cannot be
// a partial copy to resume; the file manager asks, and once the question is answered the local
// file ends with the host's three bytes.
TEST_F(Session, LargerDestinationWithTheSameDateIsReplacedNotResumed) {
    start();
    test::writeFile(host("R.TXT"), {'1', '2', '3'}, kStamp);
    test::writeFile(local("r.txt"), {'a', 'b', 'c', 'd', 'e'}, kStamp);
    fm().relistRemote();
    rig->finishJob();
    fm().remoteSelected = {"R.TXT"};
    fm().copy(Side::Remote);
    ASSERT_EQ(rig->finishJob(), kOk);
    ASSERT_EQ(rig->questions().asked.size(), 1u); // asked before replacing
    EXPECT_EQ(rig->questions().asked[0].first, 1593);
    EXPECT_EQ(test::readFile(local("r.txt")), (std::vector<std::uint8_t>{'1', '2', '3'}));
}

TEST_F(Session, PrivilegeTwoIsRefusedAReplaceAndTheCopyGoesOn) {
    // The second password of the start line logs on with privilege 2.
    start("HOSTARO COM1,115K,PLUMB,GATEKEEP,\r", "gatekeep", 2);
    test::writeFile(host("X.TXT"), {'o', 'l', 'd'}, kStamp);
    // x.txt is a minute newer than X.TXT on the host, so copying it would replace the host file,
    // which privilege 2 may not do; y.txt is new on the host and is still copied.
    test::writeFile(local("x.txt"), {'n', 'e', 'w', '!'}, kStamp + 60);
    test::writeFile(local("y.txt"), {'y'}, kStamp);
    fm().refreshLocal();
    fm().localSelected = {"x.txt", "y.txt"};
    fm().copy(Side::Local);
    ASSERT_EQ(rig->finishJob(), kOk);
    ASSERT_EQ(rig->questions().shown.size(), 1u);
    EXPECT_EQ(rig->questions().shown[0],
              (std::pair<int, std::string>{kNoReplacePrivilege, "x.txt"}));
    EXPECT_EQ(test::readFile(host("X.TXT")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(test::readFile(host("Y.TXT")), (std::vector<std::uint8_t>{'y'}));
    // The host refuses it too, whatever a client believes.
    EXPECT_EQ(rig->command(PacketType::DeleteFile, textData("X.TXT")), 1605);
}

// Copies a tree with subdirectories to the host and back; both sides must end in the directories
// they started from.
TEST_F(Session, TwoLevelWalkCreatesEveryDirectoryAndEndsWhereItStarted) {
    start();
    fs::create_directories(local("top/d1/d2"));
    fs::create_directories(local("top/e1"));
    test::writeFile(local("top/f0.txt"), {'0'}, kStamp);
    test::writeFile(local("top/d1/f1.txt"), {'1'}, kStamp);
    test::writeFile(local("top/d1/d2/f2.txt"), {'2'}, kStamp);
    test::writeFile(local("top/e1/f3.txt"), {'3'}, kStamp);
    ASSERT_TRUE(fm().changeLocalDir("top"));
    const std::string startLocal = fm().localDir();
    // With no pattern set, selectLocal takes every entry of top, and includeSubdirs makes the copy
    // walk into d1, d2 and e1.
    fm().selectLocal();
    fm().options.includeSubdirs = true;
    fm().copy(Side::Local);
    ASSERT_EQ(rig->finishJob(), kOk);
    for (const char* f : {"F0.TXT", "D1/F1.TXT", "D1/D2/F2.TXT", "E1/F3.TXT"})
        EXPECT_TRUE(fs::is_regular_file(host(f))) << f;
    int creates = 0;
    for (const auto& [id, name] : rig->questions().asked)
        creates += id == 1701;
    EXPECT_EQ(creates, 3); // D1, D2, E1: asked since create subdirectories is off
    EXPECT_EQ(fm().localDir(), startLocal);
    EXPECT_EQ(fm().remote().directory, "C:\\");

    // And back: the remote tree into a fresh local directory, without questions.
    fs::create_directories(local("back"));
    ASSERT_TRUE(fm().changeLocalDir(".."));
    ASSERT_TRUE(fm().changeLocalDir("back"));
    // Cleared so the emptiness check below sees only questions from the copy back.
    rig->questions().asked.clear();
    fm().options.createSubdirs = true;
    // Selecting on the remote side is followed by finishJob, like the other actions that talk to
    // the host.
    ASSERT_TRUE(fm().selectRemote());
    ASSERT_EQ(rig->finishJob(), kOk);
    fm().copy(Side::Remote);
    ASSERT_EQ(rig->finishJob(), kOk);
    for (const char* f : {"f0.txt", "d1/f1.txt", "d1/d2/f2.txt", "e1/f3.txt"})
        EXPECT_TRUE(fs::is_regular_file(local("back") / f)) << f;
    EXPECT_TRUE(rig->questions().asked.empty());
    EXPECT_EQ(fm().remote().directory, "C:\\");
}

// selectRemote with remoteExcept selects every listed file that does not match the pattern and
// clears the other side's selection; "anything" is put on the local side only to see it cleared.
TEST_F(Session, ExceptionPatternSelectsAllButTheBakFiles) {
    start();
    for (const char* n : {"A.TXT", "B.BAK", "C.DOC", "D.BAK"})
        test::writeFile(host(n), {'x'}, kStamp);
    fm().relistRemote();
    rig->finishJob();
    fm().localSelected = {"anything"};
    fm().remoteExcept = "*.BAK";
    ASSERT_TRUE(fm().selectRemote());
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(fm().remoteSelected, (std::set<std::string>{"A.TXT", "C.DOC"}));
    EXPECT_TRUE(fm().localSelected.empty());
    // The local side works the same way, and selecting there clears the remote side.
    test::writeFile(local("k.txt"), {'1'});
    test::writeFile(local("k.bak"), {'2'});
    fm().refreshLocal();
    // The upper-case pattern also excludes k.bak, so matching ignores case.
    fm().localExcept = "*.BAK";
    fm().selectLocal();
    EXPECT_EQ(fm().localSelected, std::set<std::string>{"k.txt"});
    EXPECT_TRUE(fm().remoteSelected.empty());
}

// The fifth field of the start line names C:\PUB as the restricted directory; logging on with the
// second password then gives privilege 1, and the host starts in C:\PUB, listing neither
// subdirectories nor drives.
TEST_F(Session, RestrictedUserIsConfinedByTheHost) {
    rig = std::make_unique<test::HostRig>(
        test::RigOptions{"confined", "HOSTARO COM1,115K,PLUMB,GATEKEEP,C:\\PUB\r", 0});
    fs::create_directories(rig->hostDir() / "PUB");
    fs::create_directories(rig->hostDir() / "PRIV");
    test::writeFile(rig->hostDir() / "SECRET.TXT", {'s'});
    test::writeFile(rig->hostDir() / "PUB" / "OPEN.TXT", {'o'});
    ASSERT_EQ(rig->logon("gatekeep"), kOk);
    ASSERT_EQ(rig->link().privilege(), 1);
    fm().open();
    ASSERT_EQ(rig->finishJob(), kOk);
    EXPECT_EQ(fm().remote().directory, "C:\\PUB");
    EXPECT_TRUE(fm().remote().subdirs.empty());
    EXPECT_TRUE(fm().remote().drives.empty());
    EXPECT_FALSE(fm().changeRemoteDir("..")); // the client does not even ask
    // Asked anyway, the host refuses every way out.
    const struct {
        PacketType type;
        std::vector<std::uint8_t> data;
    } attempts[] = {
        {PacketType::ChangeDirectory, textData("C:\\")},
        {PacketType::ChangeDirectory, textData("..")},
        {PacketType::FileInfo, textData("..\\SECRET.TXT")},
        {PacketType::FileInfo, textData("C:\\SECRET.TXT")},
        {PacketType::GetFile, textData("\\SECRET.TXT", std::vector<std::uint8_t>{0, 0, 0, 0})},
        {PacketType::ListDirectory, textData("..\\*.*")},
        {PacketType::ChangeDirectory, textData(std::string(1, 'c' - 65))},
    };
    // Every attempt but the listing must draw the same code; the listing outside C:\PUB is
    // answered with kOk and no files.
    for (const auto& a : attempts) {
        const int r = rig->command(a.type, a.data);
        if (a.type == PacketType::ListDirectory) {
            EXPECT_EQ(r, kOk);
            EXPECT_TRUE(parseListing(rig->link().replyData()).files.empty());
        } else {
            EXPECT_EQ(r, 1605) << static_cast<int>(a.type);
        }
    }
    // A name relative to C:\PUB still works, so the refusals above are about leaving it, not about
    // FileInfo as such.
    EXPECT_EQ(rig->command(PacketType::FileInfo, textData("OPEN.TXT")), kOk);
}

// Even without a restricted directory, names stay on their drive: ".." above the root, a symlink
// inside the drive pointing to /etc, and another drive letter each draw their own code, checked
// with ChangeDirectory and FileInfo.
TEST(SessionNames, HostNeverLetsANameLeaveItsDrive) {
    test::HostRig rig(test::RigOptions{"escape", "HOSTARO COM1,115K,PLUMB,GATEKEEP,\r", 0});
    ASSERT_TRUE(rig.ok());
    fs::create_directories(rig.hostDir() / "D");
    fs::create_symlink("/etc", rig.hostDir() / "D" / "OUT");
    ASSERT_EQ(rig.logon("PLUMB"), kOk);
    EXPECT_EQ(rig.command(PacketType::ChangeDirectory, textData("C:\\..")), 1603);
    EXPECT_EQ(rig.command(PacketType::FileInfo, textData("..\\..\\ETC\\PASSWD")), 1603);
    EXPECT_EQ(rig.command(PacketType::ChangeDirectory, textData("C:\\D\\OUT")), 1605);
    EXPECT_EQ(rig.command(PacketType::FileInfo, textData("D\\OUT\\PASSWD")), 1605);
    EXPECT_EQ(rig.command(PacketType::ChangeDirectory, textData("E:\\")), 1615);
}
