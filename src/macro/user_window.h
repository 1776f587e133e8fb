// The user window a macro fills: its dock settings, one background picture and up to 32
// objects of each kind. Ids below 1000 are placed in screen units (1/10,000 of the screen),
// ids from 1000 in picture units (1/10,000 of the displayed picture, from its offset), so
// those follow the picture whenever the window is resized. No Qt: the window
// (macro/ui/user_window_host.h) asks this model where everything goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace telvora::macro {

inline constexpr int kMaxObjectsPerKind = 32;
inline constexpr int kFirstPictureId = 1000;
inline constexpr int kUnits = 10000;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const PixelRect&) const = default;
};

struct Size {
    int w = 0, h = 0;
};

enum class Background { None, Bitmap, Metafile };

struct BackgroundPicture {
    Background kind = Background::None;
    int halign = 0; // 0 centre, 1 left, 2 right, 3 stretch (bitmaps)
    int valign = 0; // 0 centre, 1 top, 2 bottom
    bool scale = false;
    Size natural; // pixels
};

enum class ObjectKind { Button, Bitmap, Metafile, Hotspot };

struct UserObject {
    ObjectKind kind = ObjectKind::Button;
    int id = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // units; bitmaps: x2, y2 unused (natural size)
    bool pictureUnits = false;
    std::string label; // button and bitmap label ("&" marks the mnemonic)
    std::string file;
    Size natural; // bitmaps
};

class UserWindowModel {
public:
    // USERWINDOW(: position 1 left, 2 right, 3 top, 4 bottom, 5 the whole terminal area.
    int position = 0;
    int sizeKind = 0;
    int size = 0;
    std::uint32_t colour = 0xFFFFFF; // 0x00BBGGRR
    bool visible = false;
    BackgroundPicture background;

    // The displayed picture's place in a window of the given size.
    PixelRect pictureFrame(Size window) const;
    // Where an object goes in the window, given the screen size for screen units.
    PixelRect place(const UserObject& o, Size window, Size screen) const;

    // false when 32 objects of that kind exist already.
    bool add(UserObject o);
    // DELOBJECT(: kind 0 everything (and hides the window), 1 the background, 2 buttons
    // with ids from..to, 3 metafile pictures at positions from..to, 4 bitmaps, 5 hot spots.
    void remove(int kind, int from, int to);
    const std::vector<UserObject>& objects() const { return objects_; }
    int count(ObjectKind kind) const;

    // The object under a point: hot spots first, then bitmaps (with their labels);
    // 0 when none.
    int hit(int px, int py, Size window, Size screen, int labelHeight) const;
    void clicked(int id) { lastClicked_ = id; }
    // OBJECT?: the last clicked object's id, then 0.
    int takeClicked();
    std::uint64_t revision() const { return revision_; }
    void changed() { ++revision_; }

private:
    std::vector<UserObject> objects_;
    int lastClicked_ = 0;
    std::uint64_t revision_ = 0;
};

} // namespace telvora::macro
