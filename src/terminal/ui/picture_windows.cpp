/*
 * Listens to the picture store: it registers itself on construction and unregisters on
 * destruction. Each picture the store opens gets a new window, and each change repaints that
 * window. Refusals go to onRefused when it is set. Windows are held through QPointer, so a window
 * that closed and deleted itself reads as null.
 */
#include "terminal/ui/picture_windows.h"

namespace telvora::terminal::ui {

PictureWindows::PictureWindows(PictureStore& store, QWidget* owner)
    : QObject(owner), store_(store), owner_(owner) {
    store_.setListener(this);
}

PictureWindows::~PictureWindows() {
    store_.setListener(nullptr);
    for (auto& w : windows_)
        delete w.data();
}

PictureWindow* PictureWindows::window(int slot) const {
    // Slots are numbered from 1: slot 1 is index 0. Any slot outside 1 to kSlots gives null.
    return slot >= 1 && slot <= PictureStore::kSlots ? windows_[static_cast<std::size_t>(slot - 1)]
                                                     : nullptr;
}

bool PictureWindows::pictureOpened(int slot) {
    auto* w = new PictureWindow(store_, slot, owner_);
    windows_[static_cast<std::size_t>(slot - 1)] = w;
    w->show();
    // Returns true unconditionally once the window is shown.
    return true;
}

void PictureWindows::pictureChanged(int slot) {
    if (PictureWindow* w = window(slot)) w->refresh();
}

void PictureWindows::pictureRefused(int message) {
    if (onRefused) onRefused(message);
}

} // namespace telvora::terminal::ui
