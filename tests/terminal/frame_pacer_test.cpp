// When received bytes are painted: at once after a pause, once per frame while they come,
// at the lower rate once a flood held a frame back, and at once again after a pause.
#include "terminal/frame_pacer.h"

#include <gtest/gtest.h>

using telvora::terminal::FramePacer;

TEST(FramePacer, EchoNowStreamPerFrameFloodSlowerPauseEndsIt) {
    FramePacer p;
    EXPECT_EQ(p.delay(1000), 0); // the first echo
    p.painted(1000, false);
    EXPECT_EQ(p.delay(1005), FramePacer::kFrameMs - 5); // more within the frame waits
    p.painted(1016, true);
    EXPECT_TRUE(p.flooding());
    EXPECT_EQ(p.delay(1020), FramePacer::kFloodFrameMs - 4);
    p.painted(1056, true);
    EXPECT_EQ(p.delay(1056 + FramePacer::kFloodFrameMs), 0); // a pause: paint at once
    p.painted(1096, false);
    EXPECT_FALSE(p.flooding());
    EXPECT_EQ(p.delay(1096 + FramePacer::kFrameMs), 0); // keys a frame apart: each at once
}
