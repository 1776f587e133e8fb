// Pages from lines: header and footer expansion, page breaks that never print over the
// footer, and the page number counted on every page.
#include "print/page_composer.h"

#include <gtest/gtest.h>
#include <vector>

namespace telvora::print {
namespace {

struct RecordingSink : PageSink {
    struct Drawn {
        int page, row;
        std::string text;
        bool centred;
    };
    std::vector<Drawn> drawn;
    int page = 1;
    bool failNewPage = false;
    void drawLine(int row, std::string_view t) override {
        drawn.push_back({page, row, std::string(t), false});
    }
    void drawCentred(int row, std::string_view t) override {
        drawn.push_back({page, row, std::string(t), true});
    }
    bool newPage() override {
        if (failNewPage) return false;
        ++page;
        return true;
    }
};

HeaderFields fields(int page = 1) {
    HeaderFields f;
    f.when.tm_year = 91;
    f.when.tm_mon = 0;
    f.when.tm_mday = 2;
    f.when.tm_wday = 3;
    f.when.tm_hour = 9;
    f.when.tm_min = 5;
    f.when.tm_sec = 7;
    f.fileName = "BBS.TSF";
    f.page = page;
    return f;
}

TEST(ExpandHeader, PlaceholdersTable) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&f &p &d", "BBS.TSF 3 Wed Jan 02 1991"}, // the day keeps two digits
        {"at &t", "at 09:05:07"},
        {"&x && &", "&x && &"}, // anything else stays as it is
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandHeader(c.in, fields(3)), c.out) << c.in;
    // a session file named in lower case on disk is still named upper-cased
    HeaderFields lower = fields(1);
    lower.fileName = "mybbs.tsf";
    EXPECT_EQ(expandHeader("[&f]", lower), "[MYBBS.TSF]");
}

TEST(PageComposer, FooterEndsItsPageAndTheNextLineGoesOnTheNextPage) {
    RecordingSink sink;
    PageComposer c(sink, PageLayout{5, "H&p", "F&p"}, fields());
    c.start();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(c.printLine("L" + std::to_string(i)));
    c.finish();
    // Page 1: header, three body lines (rows 1..3), footer on row 4; page 2: the fourth.
    const std::vector<std::tuple<int, int, std::string>> want = {
        {1, 0, "H1"}, {1, 1, "L0"}, {1, 2, "L1"}, {1, 3, "L2"},
        {1, 4, "F1"}, {2, 0, "H2"}, {2, 1, "L3"}, {2, 2, "F2"},
    };
    ASSERT_EQ(sink.drawn.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sink.drawn[i].page, std::get<0>(want[i])) << i;
        EXPECT_EQ(sink.drawn[i].row, std::get<1>(want[i])) << i;
        EXPECT_EQ(sink.drawn[i].text, std::get<2>(want[i])) << i;
    }
    // No body line shares a row with a footer on any page.
    for (const auto& a : sink.drawn)
        for (const auto& b : sink.drawn)
            if (&a != &b && a.page == b.page) {
                EXPECT_NE(a.row, b.row) << a.text << " " << b.text;
            }
}

TEST(PageComposer, WithoutHeaderOrFooterEveryRowIsBodyAndAFailedPageEndStops) {
    RecordingSink sink;
    PageComposer c(sink, PageLayout{3, "", ""}, fields());
    c.start();
    EXPECT_TRUE(c.printLine("a"));
    EXPECT_TRUE(c.printLine("b"));
    sink.failNewPage = true;
    EXPECT_FALSE(c.printLine("c")) << "row 2 fills the page and its end fails";
    ASSERT_EQ(sink.drawn.size(), 3u);
    EXPECT_EQ(sink.drawn[2].row, 2);
}

} // namespace
} // namespace telvora::print
