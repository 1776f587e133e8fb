// The Printer Setup and Printer Selection procedures over a catalog written here: the
// face and size lists, the heights stored, the missing choices refused, no queues at all.
#include "../support/fake_host.h"
#include "dialogs/dialog_template.h"
#include "print/printer_setup.h"

#include <gtest/gtest.h>

namespace telvora::print {
namespace {

// Two printers: "Office" offers one face, and every other name, "Laser" included, offers twenty
// faces, Mono0 to Mono19. Twenty is more than the dialog lists. Every printer reports 300 dpi, so
// a height of N points is stored as N * 300 / 72 dots.
struct Catalog : PrinterCatalog {
    std::vector<std::string> printers() const override { return {"Laser", "Office"}; }
    std::vector<std::string> fonts(const std::string& p) const override {
        if (p == "Office") return {"Courier"};
        std::vector<std::string> many;
        for (int i = 0; i < 20; ++i)
            many.push_back("Mono" + std::to_string(i));
        return many;
    }
    int dotsPerInch(const std::string&) const override { return 300; }
};

// If the template is missing, the EXPECT fails and an empty template is used instead, so the test
// goes on to fail on its checks rather than crash.
dialogs::MemoryDialogItems itemsOf(const char* name) {
    auto t = dialogs::builtInDialog(name);
    EXPECT_TRUE(t) << name;
    return dialogs::MemoryDialogItems(t ? *t : dialogs::DialogTemplate{});
}

TEST(PrinterSetup, ListsChoosesAndStoresHeights) {
    Catalog catalog;
    test::FakeHost host;
    // A height of 50 dots is 12 points at 300 dpi (50 * 72 / 300). That is why the size list
    // should select "12", the fourth entry, just as "Mono3" is the fourth face.
    PrinterChoice start{"Laser", "Mono3", 50, "&f", "&p"}; // 12 points at 300 dpi
    // The chooser passed here answers "Office" to whatever it is asked. The Change... click below
    // depends on that to switch printers.
    PrinterSetupProc proc(catalog, start, host, [](const std::string&) { return "Office"; }, {});
    auto items = itemsOf("PRINTSETUP");
    proc.init(items);
    // Laser's twenty faces are cut to kMaxFonts entries, and the stored face Mono3 is still found
    // inside that cut.
    EXPECT_EQ(items.listItems(115).size(), kMaxFonts) << "at most 16 faces";
    EXPECT_EQ(items.selection(115), 3);
    EXPECT_EQ(items.listItems(117), (std::vector<std::string>{"6", "8", "10", "12", "14", "18"}));
    EXPECT_EQ(items.selection(117), 3);
    EXPECT_EQ(items.text(111), "&f");
    proc.command(items, 120, dialogs::Notify::Clicked); // Change...: another printer
    EXPECT_EQ(items.text(100), "Office");
    EXPECT_EQ(items.listItems(115), std::vector<std::string>{"Courier"});
    // Choosing "6" must be stored as 6 * 300 / 72 = 25 dots. The 80-character text put in item 113
    // must come back as a 64-character footer.
    items.setSelection(117, 0);
    items.setText(113, std::string(80, 'x'));
    proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
    ASSERT_TRUE(items.ended());
    EXPECT_EQ(proc.choice().printer, "Office");
    EXPECT_EQ(proc.choice().fontFace, "Courier");
    EXPECT_EQ(proc.choice().fontHeight, 25); // 6 points at 300 dpi
    EXPECT_EQ(proc.choice().footer.size(), 64u);
}

// Starting from an empty choice with no chooser, each OK with a missing list selection is refused.
// Each refusal shows exactly one box.
TEST(PrinterSetup, MissingChoicesAndNoQueues) {
    Catalog catalog;
    test::FakeHost host;
    PrinterSetupProc proc(catalog, {}, host, {}, {});
    auto items = itemsOf("PRINTSETUP");
    proc.init(items);
    // Only the size is missing here, so OK is refused and box 4047 is shown.
    items.setSelection(117, -1);
    proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
    EXPECT_FALSE(items.ended());
    // Now the face and the size are both missing, and the single box shown is 4046. So the face is
    // checked before the size.
    items.setSelection(115, -1);
    proc.command(items, dialogs::IdOk, dialogs::Notify::Clicked);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].textId, 4047);
    EXPECT_EQ(host.boxes[1].textId, 4046);

    // With no queues at all, the selection dialog ends as soon as it is initialised and reports
    // box 4044.
    PrinterSelectProc none({}, "", host);
    auto select = itemsOf("PRINTSELECT");
    none.init(select);
    EXPECT_TRUE(select.ended());
    EXPECT_EQ(host.boxes.back().textId, 4044);
}

} // namespace
} // namespace telvora::print
