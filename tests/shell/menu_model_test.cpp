#include "shell/menu_model.h"

#include <gtest/gtest.h>
#include <set>

using namespace telvora::shell;

TEST(MenuModel, BuiltInMenuHasEveryCommandOnce) {
    const auto& menu = mainMenu();
    ASSERT_EQ(menu.size(), 5u);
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

TEST(MenuModel, MalformedMenusAreRefused) {
    for (const char* bad : {"ITEM 1 \"x\"\n", "POPUP \"a\" 1\nITEM x \"y\"\nEND\n",
                            "POPUP \"a\" 1\n", "POPUP \"a\" 1\nPOPUP \"b\" 2\nEND\nEND\n"})
        EXPECT_FALSE(parseMenu(bad)) << bad;
}

TEST(MenuModel, HelpContextFollowsTheHighlightedItem) {
    EXPECT_EQ(helpContextForItem(213, 5), 213);
    EXPECT_EQ(helpContextForItem(900, 5), 1);
    EXPECT_EQ(helpContextForItem(1500, 5), 5);
}
