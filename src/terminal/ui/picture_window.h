// The window of one RLE picture ("Telvora RLE Graphics"): the picture stretched over the
// client area, a menu bar with "&Copy!" (the bitmap to the clipboard), a beep for typed
// characters. Closing it (it deletes itself) frees its slot in the store, so a picture
// still arriving ends; the store must outlive its windows.
#pragma once
#include "terminal/picture_store.h"

#include <QImage>
#include <QMainWindow>

namespace telvora::terminal::ui {

// The picture as an image: white foreground on black.
QImage pictureImage(const Picture& picture);

class PictureWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kCopyCommand = 213;

    PictureWindow(PictureStore& store, int slot, QWidget* owner = nullptr);
    ~PictureWindow() override;
    int slot() const { return slot_; }
    // New rows arrived: repaint from the store.
    void refresh();
    // Menu "&Copy!".
    void copyToClipboard();
    QImage image() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    PictureStore& store_;
    int slot_;
    QWidget* canvas_;
};

} // namespace telvora::terminal::ui
