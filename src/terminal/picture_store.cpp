/*
 * Keeps up to eight pictures in slots numbered 1 to 8, stored at array index slot - 1. open fills
 * the lowest free slot and asks the listener to accept it, close frees a slot, and changed passes
 * redraw notices on for occupied slots only. A slot number outside 1..8 reads as empty.
 */
#include "terminal/picture_store.h"

#include <algorithm>
#include <utility>

namespace telvora::terminal {

int PictureStore::open(PictureResolution r) {
    // The lowest free index wins, so slot 3 is reused before slot 5 when both are free.
    auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end()) {
        if (listener_) listener_->pictureRefused(kMessageNoSlot);
        return 0;
    }
    int slot = static_cast<int>(free - slots_.begin()) + 1;
    *free = std::make_unique<Picture>(Picture::blank(r));
    // When the listener refuses, the new picture is discarded, the slot stays free and 0 is
    // returned.
    if (listener_ && !listener_->pictureOpened(slot)) {
        free->reset();
        listener_->pictureRefused(kMessageNoBitmap);
        return 0;
    }
    return slot;
}

void PictureStore::close(int slot) {
    if (slot >= 1 && slot <= kSlots) slots_[static_cast<std::size_t>(slot - 1)].reset();
}

void PictureStore::changed(int slot) {
    if (listener_ && inUse(slot)) listener_->pictureChanged(slot);
}

Picture* PictureStore::picture(int slot) {
    // The non-const overload reuses the const lookup, so both share one range check.
    return const_cast<Picture*>(std::as_const(*this).picture(slot));
}

const Picture* PictureStore::picture(int slot) const {
    return slot >= 1 && slot <= kSlots ? slots_[static_cast<std::size_t>(slot - 1)].get() : nullptr;
}

int PictureStore::count() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& p) { return p != nullptr; }));
}

} // namespace telvora::terminal
