/*
 * Models the user window's layout and contents: the background picture's description, the object
 * list, conversion of object coordinates to pixels, hit testing and the last clicked id. Object
 * coordinates are fractions of kUnits, measured against either the background picture's frame or
 * the screen. Every successful change increments revision_.
 */
#include "macro/user_window.h"

#include <algorithm>
#include <cmath>

namespace telvora::macro {
namespace {

// With window 800 and picture 600, align 0 gives 100, align 2 gives 200 and other values give 0. A
// picture wider than the window is clamped to 0.
int place1(int align, int window, int picture) {
    // centre, then left/top, then right/bottom; never a negative offset
    const int at = align == 0 ? (window - picture) / 2 : align == 2 ? window - picture : 0;
    return std::max(0, at);
}

// For example, units equal to half of kUnits map to half the extent, rounded to the nearest pixel.
int scaled(int units, int extent) {
    return int(std::lround(double(units) * extent / kUnits));
}

} // namespace

PixelRect UserWindowModel::pictureFrame(Size window) const {
    const BackgroundPicture& b = background;
    const Size n = b.natural;
    // The frame is the whole window when there is no background, the natural size is not positive,
    // a bitmap has halign 3, or a metafile is not scaled.
    if (b.kind == Background::None || n.w <= 0 || n.h <= 0 ||
        (b.kind == Background::Bitmap && b.halign == 3) ||
        (b.kind == Background::Metafile && !b.scale))
        return {0, 0, window.w, window.h};
    // Bitmaps keep their natural size even when scale is set. Only metafiles are resized.
    Size shown = n;
    if (b.kind == Background::Metafile) {
        // the largest size with the picture's proportions that fits
        const double f = std::min(double(window.w) / n.w, double(window.h) / n.h);
        // For example, a 400×200 metafile in an 800×600 window gives f = min(2, 3) = 2, so the
        // picture is shown at 800×400. With valign 0 its y offset is 100.
        shown = {int(n.w * f), int(n.h * f)};
    }
    return {place1(b.halign, window.w, shown.w), place1(b.valign, window.h, shown.h), shown.w,
            shown.h};
}

// Picture-unit objects are measured within the background frame and offset by its origin. Other
// objects are measured against the whole screen, not the window.
PixelRect UserWindowModel::place(const UserObject& o, Size window, Size screen) const {
    int x1, y1, x2, y2;
    if (o.pictureUnits) {
        const PixelRect f = pictureFrame(window);
        x1 = f.x + scaled(o.x1, f.w), y1 = f.y + scaled(o.y1, f.h);
        x2 = f.x + scaled(o.x2, f.w), y2 = f.y + scaled(o.y2, f.h);
    } else {
        x1 = scaled(o.x1, screen.w), y1 = scaled(o.y1, screen.h);
        x2 = scaled(o.x2, screen.w), y2 = scaled(o.y2, screen.h);
    }
    switch (o.kind) {
    case ObjectKind::Bitmap: return {x1, y1, o.natural.w, o.natural.h};
    case ObjectKind::Button: // x2, y2 hold the width and height
        // In picture units, x2 and y2 include the frame origin, so it is subtracted to leave only
        // the scaled width and height.
        return {x1, y1, o.pictureUnits ? x2 - pictureFrame(window).x : x2,
                o.pictureUnits ? y2 - pictureFrame(window).y : y2};
    // Hotspots and metafiles are given as two corners in any order and are normalized here.
    default: return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    }
}

int UserWindowModel::count(ObjectKind kind) const {
    return int(std::count_if(objects_.begin(), objects_.end(),
                             [kind](const UserObject& o) { return o.kind == kind; }));
}

bool UserWindowModel::add(UserObject o) {
    // Each kind has its own cap. A refused object leaves the model and its revision unchanged.
    if (count(o.kind) >= kMaxObjectsPerKind) return false;
    // Ids at or above kFirstPictureId use picture units. Metafiles keep the flag their caller set.
    if (o.kind != ObjectKind::Metafile) o.pictureUnits = o.id >= kFirstPictureId;
    objects_.push_back(std::move(o));
    ++revision_;
    return true;
}

void UserWindowModel::remove(int kind, int from, int to) {
    auto drop = [&](ObjectKind k, bool byPosition) {
        int position = 0;
        std::erase_if(objects_, [&](const UserObject& o) {
            if (o.kind != k) return false;
            // Metafiles all have id 0, so they are selected by their position among metafiles,
            // counted from 0. The other kinds are selected by id. Both ranges are inclusive:
            // remove(2, 5, 7) drops buttons with ids 5, 6 and 7.
            const int key = byPosition ? position++ : o.id;
            return key >= from && key <= to;
        });
    };
    switch (kind) {
    case 0:
        objects_.clear();
        background = {};
        colour = 0xFFFFFF;
        visible = false;
        break;
    case 1: background = {}; break;
    case 2: drop(ObjectKind::Button, false); break;
    case 3: drop(ObjectKind::Metafile, true); break;
    case 4: drop(ObjectKind::Bitmap, false); break;
    case 5: drop(ObjectKind::Hotspot, false); break;
    // An unknown kind changes nothing and leaves the revision as it was.
    default: return;
    }
    ++revision_;
}

int UserWindowModel::hit(int px, int py, Size window, Size screen, int labelHeight) const {
    // All hotspots are tested before any bitmap. Within a kind the first match in list order wins,
    // and a bitmap's label strip counts as part of it.
    for (ObjectKind k : {ObjectKind::Hotspot, ObjectKind::Bitmap})
        for (const UserObject& o : objects_) {
            if (o.kind != k) continue;
            PixelRect r = place(o, window, screen);
            if (k == ObjectKind::Bitmap && !o.label.empty()) r.h += labelHeight;
            if (r.contains(px, py)) return o.id;
        }
    return 0;
}

// Returns the pending id and resets it to 0, so a second read returns 0.
int UserWindowModel::takeClicked() {
    const int id = lastClicked_;
    lastClicked_ = 0;
    return id;
}

} // namespace telvora::macro
