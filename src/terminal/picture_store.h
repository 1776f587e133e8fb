// The eight picture slots of the RLE graphics. A picture lives in its slot from the moment
// its first escape arrives until the user closes its window; a picture that arrives while
// all eight are taken is refused (message 4057), one whose window cannot be made too (4056).
// The windows watch the store through a PictureListener; without one (headless playback)
// every picture opens.
#pragma once
#include "terminal/rle_decoder.h"

#include <array>
#include <memory>

namespace telvora::terminal {

class PictureListener {
public:
    virtual ~PictureListener() = default;
    // A picture opened in `slot` (1..8); false when no window could be made for it.
    virtual bool pictureOpened(int slot) = 0;
    // Rows of the picture in `slot` were drawn.
    virtual void pictureChanged(int slot) = 0;
    // A picture was refused; `message` is the string-table number to show.
    virtual void pictureRefused(int message) = 0;
};

class PictureStore {
public:
    static constexpr int kSlots = 8;
    static constexpr int kMessageNoSlot = 4057;
    static constexpr int kMessageNoBitmap = 4056;

    void setListener(PictureListener* l) { listener_ = l; }

    // Opens a blank picture in the first free slot and returns the slot (1..8), or 0 when
    // it was refused (the listener has been told why).
    int open(PictureResolution r);
    // The window of `slot` closed: the slot is free, a picture still arriving ends.
    void close(int slot);
    void changed(int slot);

    bool inUse(int slot) const { return picture(slot) != nullptr; }
    Picture* picture(int slot);
    const Picture* picture(int slot) const;
    int count() const;

private:
    std::array<std::unique_ptr<Picture>, kSlots> slots_;
    PictureListener* listener_ = nullptr;
};

} // namespace telvora::terminal
