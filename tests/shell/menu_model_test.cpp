/*
 * Checks the built-in menu: five popups, each command id present exactly once, the Macro popup's
 * mnemonic kept apart from every toggle caption's, malformed menu text refused, and help contexts
 * chosen per highlighted item.
 */
#include "base/toggles.h"
#include "shell/menu_model.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>

using namespace telvora::shell;
namespace base = telvora::base;

TEST(MenuModel, BuiltInMenuHasEveryCommandOnce) {
    const auto& menu = mainMenu();
    ASSERT_EQ(menu.size(), 5u);
    // A multiset, so a command listed twice counts 2 and fails the exactly-once check.
    std::multiset<int> ids;
    for (const auto& p : menu)
        for (const auto& i : p.items)
            if (i.id) ids.insert(i.id);
    for (int id = 200; id <= 229; ++id)
        EXPECT_EQ(ids.count(id), id <= 229 ? 1u : 0u) << id;
    for (int id = 300; id <= 305; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(menu[1].items[0].text, "&Copy Text\tCtrl+Ins");
    EXPECT_EQ(menu[1].helpContext, 213);
}

// Alt+M belongs to the command bar's Macro toggle: the Macro menu is reached by Alt+A.
TEST(MenuModel, MacroMenuTakesAltAWhereTheMacroToggleHasAltM) {
    const auto& menu = mainMenu();
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[3].title, "M&acro");
    EXPECT_EQ(menu[3].helpContext, 221);
    // Returns the uppercased letter after the first '&', or '\0' when there is none: "M&acro"
    // gives 'A'.
    auto mnemonic = [](const std::string& text) {
        const auto at = text.find('&');
        return at == std::string::npos ? '\0' : char(std::toupper((unsigned char)text[at + 1]));
    };
    const auto toggles = base::toggleCaptions(
        10000, 10, [](const std::string& s) { return int(s.size()); }, "CAP.TXT", "LOGIN.TMC");
    for (const auto& t : toggles)
        EXPECT_NE(mnemonic(menu[3].title), mnemonic(t)) << t;
}

TEST(MenuModel, MalformedMenusAreRefused) {
    // The four inputs are an item outside any popup, a non-numeric item id, a popup with no END,
    // and a popup nested inside another.
    for (const char* bad : {"ITEM 1 \"x\"\n", "POPUP \"a\" 1\nITEM x \"y\"\nEND\n",
                            "POPUP \"a\" 1\n", "POPUP \"a\" 1\nPOPUP \"b\" 2\nEND\nEND\n"})
        EXPECT_FALSE(parseMenu(bad)) << bad;
}

TEST(MenuModel, HelpContextFollowsTheHighlightedItem) {
    // The cases: 213 keeps its own context, 900 gives 1, and 1500 falls back to the second
    // argument, 5.
    EXPECT_EQ(helpContextForItem(213, 5), 213);
    EXPECT_EQ(helpContextForItem(900, 5), 1);
    EXPECT_EQ(helpContextForItem(1500, 5), 5);
}
