// The procedures of the copy dialogs on their real templates (held in memory): the
// confirmation shows the direction, paths and files, lets the directory list follow its
// check box, sets the move option only on Yes, and keeps the options from anyone below
// the super user; the progress window counts the copy and turns its buttons into cancels.
#include "dialogs/dialog_template.h"
#include "pctopc/copy_dialogs.h"

#include <gtest/gtest.h>

namespace telvora::pctopc {
namespace {

using dialogs::MemoryDialogItems;
using dialogs::Notify;
namespace id = confirm_id;

CopyPlan plan(int privilege) {
    CopyPlan p;
    p.from = Side::Local;
    p.sourcePath = "/home/u/work";
    p.destinationPath = "c:\\docs";
    p.files = {"a.txt", "b.bin"};
    p.subdirs = {"SRC", "OLD"};
    p.privilege = privilege;
    return p;
}

MemoryDialogItems itemsOf(const char* name) {
    auto t = dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return MemoryDialogItems(*t);
}

TEST(ConfirmCopy, ShowsThePlanAndStoresTheOptionsOnOk) {
    bool answer = false;
    int asked = 0;
    ConfirmCopyProc proc(plan(3), [&] { return ++asked, answer; });
    auto items = itemsOf("XFCONFIRM");
    proc.init(items);
    EXPECT_EQ(items.text(id::Direction), "Transfer Files from - \"THIS\"-to-\"REMOTE\" - Computer");
    EXPECT_EQ(items.text(id::SourcePath), "/home/u/work");
    EXPECT_EQ(items.text(id::DestinationPath), "c:\\docs");
    EXPECT_EQ(items.listItems(id::Files), (std::vector<std::string>{"a.txt", "b.bin"}));
    EXPECT_TRUE(items.listItems(id::Directories).empty());
    EXPECT_FALSE(items.visible(id::Directories));

    items.setChecked(id::IncludeSubdirs, true);
    proc.command(items, id::IncludeSubdirs, Notify::Clicked);
    EXPECT_EQ(items.listItems(id::Directories), (std::vector<std::string>{"SRC", "OLD"}));
    EXPECT_TRUE(items.visible(id::Directories));

    items.setChecked(id::Move, true); // No: the option stays off
    proc.command(items, id::Move, Notify::Clicked);
    EXPECT_FALSE(items.checked(id::Move));
    answer = true;
    items.setChecked(id::Move, true);
    proc.command(items, id::Move, Notify::Clicked);
    EXPECT_TRUE(items.checked(id::Move));
    EXPECT_EQ(asked, 2);

    items.setChecked(id::Replace, true);
    proc.command(items, 1, Notify::Clicked);
    ASSERT_TRUE(items.ended());
    EXPECT_EQ(items.result(), 1);
    EXPECT_TRUE(proc.options().includeSubdirs);
    EXPECT_FALSE(proc.options().createSubdirs);
    EXPECT_TRUE(proc.options().replace);
    EXPECT_TRUE(proc.options().move);
}

TEST(ConfirmCopy, BelowTheSuperUserTheOptionsAreOffAndCancelKeepsThem) {
    CopyPlan p = plan(2);
    p.from = Side::Remote;
    p.options.replace = true; // left over: a restricted user cannot use it
    ConfirmCopyProc proc(p, [] { return true; });
    auto items = itemsOf("XFCONFIRM");
    proc.init(items);
    EXPECT_EQ(items.text(id::Direction), "Transfer Files from - \"REMOTE\"-to-\"THIS\" - Computer");
    for (int c : {id::IncludeSubdirs, id::CreateSubdirs, id::Replace, id::Move})
        EXPECT_FALSE(items.enabled(c)) << c;
    proc.command(items, 1, Notify::Clicked);
    EXPECT_EQ(items.result(), 1);
    EXPECT_FALSE(proc.options().replace);

    ConfirmCopyProc cancelled(plan(3), [] { return true; });
    auto other = itemsOf("XFCONFIRM");
    cancelled.init(other);
    other.setChecked(id::Replace, true);
    cancelled.command(other, 2, Notify::Clicked);
    EXPECT_EQ(other.result(), 2);
    EXPECT_FALSE(cancelled.options().replace); // only OK stores
}

TEST(CopyProgress, CountsTheCopyAndCancelsEitherWay) {
    std::vector<bool> cancels;
    CopyProgressProc proc([&](bool keep) { cancels.push_back(keep); });
    auto items = itemsOf("PCPCXFFILEL");
    CurrentCopy c{true, false, "ARCHIVE.ZIP", 200000, 50000};
    LinkProgress lp{50000, 49, 2};
    EXPECT_EQ(CopyProgressProc::show(items, c, lp), 50);
    EXPECT_EQ(items.text(progress_id::Direction), "Receiving:");
    EXPECT_EQ(items.text(progress_id::Name), "ARCHIVE.ZIP");
    EXPECT_EQ(items.text(progress_id::Length), "200000");
    EXPECT_EQ(items.text(progress_id::Done), "100000");
    EXPECT_EQ(items.text(progress_id::Blocks), "49");
    EXPECT_EQ(items.text(progress_id::Errors), "2");
    c.length = 0; // an empty file is done at once
    EXPECT_EQ(CopyProgressProc::show(items, c, lp), 100);
    proc.command(items, progress_id::CancelKeep, Notify::Clicked);
    proc.command(items, progress_id::CancelDiscard, Notify::Clicked);
    EXPECT_EQ(cancels, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace telvora::pctopc
