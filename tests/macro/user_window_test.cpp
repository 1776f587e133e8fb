// The user window's geometry: where the background picture is shown for each kind,
// alignment and scale flag, where objects go in screen and picture units, and the limits,
// deletions and hit order of its objects.
#include "macro/user_window.h"

#include <gtest/gtest.h>

using namespace telvora::macro;

namespace {

TEST(UserWindow, PictureFrameByKindAlignmentAndScale) {
    struct Row {
        Background kind;
        int halign, valign;
        bool scale;
        PixelRect frame; // in a 400 x 300 window, picture 100 x 50
    };
    for (const Row& r : {
             Row{Background::None, 0, 0, true, {0, 0, 400, 300}},
             Row{Background::Bitmap, 0, 0, true, {150, 125, 100, 50}},
             Row{Background::Bitmap, 1, 1, true, {0, 0, 100, 50}},
             Row{Background::Bitmap, 2, 2, false, {300, 250, 100, 50}},
             Row{Background::Bitmap, 3, 0, true, {0, 0, 400, 300}},
             Row{Background::Metafile, 0, 0, false, {0, 0, 400, 300}},
             Row{Background::Metafile, 0, 0, true, {0, 50, 400, 200}}, // 4:2 fits the width
             Row{Background::Metafile, 2, 1, true, {0, 0, 400, 200}},
         }) {
        UserWindowModel m;
        m.background = {r.kind, r.halign, r.valign, r.scale, {100, 50}};
        EXPECT_EQ(m.pictureFrame({400, 300}), r.frame)
            << int(r.kind) << " " << r.halign << " " << r.valign << " " << r.scale;
    }
    UserWindowModel big; // a picture larger than the window never gets a negative offset
    big.background = {Background::Bitmap, 2, 0, true, {500, 50}};
    EXPECT_EQ(big.pictureFrame({400, 300}).x, 0);
}

TEST(UserWindow, ScreenUnitsStayPictureUnitsFollow) {
    UserWindowModel m;
    m.background = {Background::Bitmap, 0, 0, true, {100, 50}};
    ASSERT_TRUE(m.add({ObjectKind::Hotspot, 5, 1000, 1000, 2000, 3000, false, {}, {}, {}}));
    ASSERT_TRUE(m.add({ObjectKind::Hotspot, 1005, 0, 0, 5000, 10000, false, {}, {}, {}}));
    const Size screen{1000, 800};
    const UserObject& fixed = m.objects()[0];
    const UserObject& moving = m.objects()[1];
    EXPECT_EQ(m.place(fixed, {400, 300}, screen), (PixelRect{100, 80, 100, 160}));
    EXPECT_EQ(m.place(fixed, {600, 500}, screen), (PixelRect{100, 80, 100, 160}));
    EXPECT_EQ(m.place(moving, {400, 300}, screen), (PixelRect{150, 125, 50, 50}));
    EXPECT_EQ(m.place(moving, {600, 500}, screen), (PixelRect{250, 225, 50, 50}));
}

TEST(UserWindow, LimitsDeletionsAndHitOrder) {
    UserWindowModel m;
    for (int i = 0; i < kMaxObjectsPerKind; ++i)
        ASSERT_TRUE(m.add({ObjectKind::Button, i, 0, 0, 10, 10, false, "b", {}, {}}));
    EXPECT_FALSE(m.add({ObjectKind::Button, 99, 0, 0, 10, 10, false, "b", {}, {}}));
    EXPECT_TRUE(m.add({ObjectKind::Hotspot, 40, 0, 0, 5000, 5000, false, {}, {}, {}}));
    EXPECT_TRUE(m.add({ObjectKind::Bitmap, 41, 0, 0, 0, 0, false, "x", "f.bmp", {50, 50}}));
    // the hot spot is tested before the bitmap under it; the label below the bitmap counts
    EXPECT_EQ(m.hit(10, 10, {400, 300}, {1000, 1000}, 12), 40);
    EXPECT_EQ(m.hit(10, 55, {400, 300}, {1000, 1000}, 12), 40);
    m.remove(5, 40, 40);
    EXPECT_EQ(m.hit(10, 55, {400, 300}, {1000, 1000}, 12), 41);
    EXPECT_EQ(m.hit(10, 70, {400, 300}, {1000, 1000}, 12), 0);
    m.remove(2, 10, 19);
    EXPECT_EQ(m.count(ObjectKind::Button), 22);
    m.clicked(41);
    EXPECT_EQ(m.takeClicked(), 41);
    EXPECT_EQ(m.takeClicked(), 0);
    m.visible = true;
    m.remove(0, 0, 0);
    EXPECT_TRUE(m.objects().empty());
    EXPECT_FALSE(m.visible);
}

} // namespace
