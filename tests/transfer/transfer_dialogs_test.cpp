// The transfer dialog procedures on in-memory controls: protocol list, Receive File's
// naming and replace question, Send File's listing, and the progress window's fields.
#include "dialogs/dialog_items.h"
#include "support/fake_host.h"
#include "temp_dir.h"
#include "transfer/transfer_dialogs.h"

#include <gtest/gtest.h>

using namespace telvora;
using namespace telvora::transfer;
using dialogs::MemoryDialogItems;
using dialogs::Notify;

namespace {
// Builds in-memory controls from the named built-in template; a missing template fails the test,
// and controls from an empty template are returned so the test can go on.
MemoryDialogItems itemsOf(const char* name) {
    auto t = dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return MemoryDialogItems(t ? *t : dialogs::DialogTemplate{});
}
} // namespace

TEST(TransferDialogs, ChangeProtocolListsAllEightAndTakesTheSelection) {
    auto items = itemsOf("CHGPROTO");
    ChangeProtocolProc proc(Protocol::XModem);
    // init fills the list and selects index 2 for the XModem the proc was built with; after index
    // 7 is chosen and OK is clicked, chosen() gives ZModem, so index 6 is YModem-g and index 7 is
    // ZModem.
    proc.init(items);
    ASSERT_EQ(items.listItems(kProtocolList).size(), 8u);
    EXPECT_EQ(items.listItems(kProtocolList)[6], "YModem-g");
    EXPECT_EQ(items.selection(kProtocolList), 2);
    items.setSelection(kProtocolList, 7);
    // The selection change is reported before OK, the way a list control would report it.
    proc.command(items, kProtocolList, Notify::SelectionChanged);
    proc.command(items, dialogs::IdOk, Notify::Clicked);
    EXPECT_TRUE(items.ended());
    EXPECT_EQ(proc.chosen(), Protocol::ZModem);
}

TEST(TransferDialogs, ReceiveFileNamesAsksAndTestsCreation) {
    test::TempDir dir;
    test::FakeHost host;
    auto items = itemsOf("RECV");
    // The suggested "readme more" is cut at the blank and upper-cased into the edit box; on OK the
    // name becomes README.TXT and the file is created in dir, which shows that it can be made.
    ReceiveFileProc proc(Protocol::XModemCrc, dir.path(), "readme more", host);
    proc.init(items);
    EXPECT_EQ(items.text(kNameEdit), "README"); // up to the blank, upper case
    proc.command(items, dialogs::IdOk, Notify::Clicked);
    EXPECT_TRUE(items.ended());
    EXPECT_EQ(proc.name(), "README.TXT");
    EXPECT_EQ(proc.directory(), dir.path());
    EXPECT_TRUE(std::filesystem::exists(dir / "README.TXT"));

    // It exists now: No keeps the dialog open.
    auto again = itemsOf("RECV");
    // No suggested name this time: the typed "readme" becomes README.TXT, which now exists, so the
    // proc shows box 1501, and the queued No answer keeps the dialog open.
    ReceiveFileProc proc2(Protocol::XModemCrc, dir.path(), "", host);
    proc2.init(again);
    again.setText(kNameEdit, "readme");
    host.answers.push_back(base::Button::No);
    proc2.command(again, dialogs::IdOk, Notify::Clicked);
    EXPECT_FALSE(again.ended());
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().textId, 1501);

    // A directory that does not exist: 1504 and the dialog stays.
    again.setText(kNameEdit, (dir.path() / "nodir" / "x.bin").string());
    proc2.command(again, dialogs::IdOk, Notify::Clicked);
    EXPECT_FALSE(again.ended());
    EXPECT_EQ(host.boxes.back().textId, 1504);
}

TEST(TransferDialogs, SendFileListsAndBuildsTheSendList) {
    test::TempDir dir;
    test::writeFile(dir / "b.txt", "b");
    test::writeFile(dir / "a.txt", "a");
    std::filesystem::create_directory(dir / "sub");
    test::writeFile(dir / "sub" / "c.txt", "c");
    auto items = itemsOf("SEND");
    // The file list shows only the files of dir, sorted (a.txt before b.txt, though b.txt was
    // written first) and without the sub directory, and the suggested b.txt is selected at index
    // 1.
    SendFileProc proc(Protocol::YModem, dir.path(), "b.txt");
    proc.init(items);
    EXPECT_EQ(items.listItems(kFileList), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(items.selection(kFileList), 1);
    // Typed names with nothing selected: a batch list.
    items.setSelection(kFileList, -1);
    // With nothing selected, the blank-separated names typed in the edit box become the send list
    // in their typed order.
    items.setText(kNameEdit, "a.txt b.txt");
    proc.command(items, dialogs::IdOk, Notify::Clicked);
    EXPECT_EQ(proc.names(), (std::vector<std::string>{"a.txt", "b.txt"}));

    auto items2 = itemsOf("SEND");
    // A double-click on sub in the directory list moves the listing into sub; a double-click on a
    // file then ends the dialog with that one name and sub as the directory.
    SendFileProc single(Protocol::XModem, dir.path(), "");
    single.init(items2);
    const auto dirs = items2.listItems(kDirectoryList);
    // The position of sub in the directory list, whatever other entries the list holds.
    const auto sub = std::find(dirs.begin(), dirs.end(), "sub") - dirs.begin();
    items2.setSelection(kDirectoryList, static_cast<int>(sub));
    single.command(items2, kDirectoryList, Notify::DoubleClicked);
    EXPECT_EQ(items2.listItems(kFileList), (std::vector<std::string>{"c.txt"}));
    items2.setSelection(kFileList, 0);
    single.command(items2, kFileList, Notify::DoubleClicked);
    EXPECT_TRUE(items2.ended());
    EXPECT_EQ(single.names(), (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(single.directory().filename(), "sub");
}

TEST(TransferDialogs, ProgressFieldsAndCancel) {
    auto items = itemsOf("XFFILEL");
    ProgressSnapshot s;
    s.sending = true;
    s.fileName = "big.bin";
    s.fileLength = "4194304";
    s.blockCount = 1234;
    s.errorCount = 2;
    s.status = "Nack Received";
    s.rate = "11264";
    s.timeLeft = "00:04:12";
    // show writes the snapshot into numbered controls: 122 gets the direction label, 305 the file
    // name, 301 the block count and 304 the time left.
    ProgressProc::show(items, s);
    EXPECT_EQ(items.text(122), "Sending:");
    EXPECT_EQ(items.text(305), "big.bin");
    EXPECT_EQ(items.text(301), "1234");
    EXPECT_EQ(items.text(304), "00:04:12");
    int cancels = 0;
    // Cancel calls the callback given to the proc exactly once.
    ProgressProc proc([&] { ++cancels; });
    proc.command(items, dialogs::IdCancel, Notify::Clicked);
    EXPECT_EQ(cancels, 1);
}
