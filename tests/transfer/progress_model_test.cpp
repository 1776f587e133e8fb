// Rate, time left and percent bar: the first second, huge files, fast lines.
#include "transfer/progress_model.h"

#include <gtest/gtest.h>

using namespace telvora::transfer;

TEST(ProgressModel, RateAndTimeLeft) {
    RateClock c;
    c.restart(5000);
    EXPECT_FALSE(c.figures(100, 0, 1000, 5999)); // first second: nothing yet
    auto f = c.figures(2000, 0, 10000, 7000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bytesPerSecond, 1000u);
    EXPECT_EQ(f->secondsLeft, 8u);
    f = c.figures(3000, 1000, 10000, 7000); // resumed bytes did not cross the line
    EXPECT_EQ(f->bytesPerSecond, 1000u);
    f = c.figures(100, 0, std::nullopt, 7000);
    EXPECT_EQ(f->secondsLeft, 0u);
}

TEST(ProgressModel, NoOverflowOnLargeFilesAndFastLines) {
    RateClock c;
    c.restart(0);
    const std::uint64_t tera = 1ull << 40;
    auto f = c.figures(tera * 4096, 0, tera * 8192, 1001); // 4 PiB in one second
    ASSERT_TRUE(f);
    EXPECT_NEAR(static_cast<double>(f->bytesPerSecond), 4096.0 * tera * 1000 / 1001, 1.0e6);
    EXPECT_EQ(f->secondsLeft, (tera * 4096) / f->bytesPerSecond);
    f = c.figures(5ull << 32, 0, 6ull << 32, 3600ull * 1000 * 1000); // 20 GiB in 1000 hours
    EXPECT_EQ(f->bytesPerSecond, (5ull << 32) / 3600000);
}

TEST(ProgressModel, TimeTextAndBar) {
    EXPECT_EQ(formatTimeLeft(0), "00:00:00");
    EXPECT_EQ(formatTimeLeft(3661), "01:01:01");
    EXPECT_EQ(formatTimeLeft(360000), "100:00:00");
    EXPECT_EQ(barPermille(5, std::nullopt), std::nullopt);
    EXPECT_EQ(barPermille(5, 0), std::nullopt);
    EXPECT_EQ(barPermille(50, 200), 250);
    EXPECT_EQ(barPermille(300, 200), 1000);
    EXPECT_EQ(barPermille(1ull << 62, 1ull << 63), 500);
}
