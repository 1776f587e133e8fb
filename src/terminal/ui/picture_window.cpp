/*
 * Shows one stored picture in its own top-level window. A private Canvas widget looks the picture
 * up in the store by slot on every paint and stretches its black-and-white image over its whole
 * area, so refresh only has to schedule a repaint. The window sizes itself to the picture, or to
 * 256 by 192 when the slot is empty. Its copy action puts the same image on the clipboard, and
 * keys that carry text make it beep. Its destructor closes the slot, so the store is used through
 * a reference for the window's whole life.
 */
#include "terminal/ui/picture_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>

namespace telvora::terminal::ui {

namespace {

// Paints the picture of the window's slot over its whole area, stretched.
class Canvas : public QWidget {
public:
    Canvas(const PictureStore& store, int slot, QWidget* parent)
        : QWidget(parent), store_(store), slot_(slot) {
        setCursor(Qt::CrossCursor);
        // The black palette shows wherever no image is drawn, which covers the whole canvas while
        // the slot is empty.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The store is asked on every paint, so rows that arrived since the last paint show
        // without copying them into the window.
        const Picture* picture = store_.picture(slot_);
        if (!picture) return;
        QPainter painter(this);
        // Drawing into rect() stretches the picture: a 256 by 192 picture in a 512 by 384 canvas
        // draws each pixel as a 2 by 2 block.
        painter.drawImage(rect(), pictureImage(*picture));
    }

private:
    const PictureStore& store_;
    int slot_;
};

} // namespace

QImage pictureImage(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Mono);
    // Index 0 of the colour table is black and index 1 is white, so pixels that are set become
    // white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Copies every pixel on each call, and paintEvent calls this on each repaint, so the cost is
    // width times height per paint.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, picture.pixel(x, y) ? 1 : 0);
    return image;
}

PictureWindow::PictureWindow(PictureStore& store, int slot, QWidget* owner)
    : QMainWindow(owner, Qt::Window), store_(store), slot_(slot),
      canvas_(new Canvas(store, slot, this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Telvora RLE Graphics");
    setCentralWidget(canvas_);
    QAction* copy = menuBar()->addAction("&Copy!");
    copy->setData(kCopyCommand);
    connect(copy, &QAction::triggered, this, &PictureWindow::copyToClipboard);
    const Picture* picture = store.picture(slot);
    QSize size = picture ? QSize(picture->width, picture->height) : QSize(256, 192);
    // A 1 by 1 minimum lets the user shrink the window below the picture's size, because the image
    // is stretched to fit.
    canvas_->setMinimumSize(1, 1);
    // The menu bar's height is added so the canvas, rather than the whole window, gets the
    // picture's size.
    resize(size.width(), size.height() + menuBar()->sizeHint().height());
    // Windows cascade by slot: slot 3 opens 75 pixels from the left.
    move(25 * slot, 25);
}

void PictureWindow::refresh() {
    canvas_->update();
}

QImage PictureWindow::image() const {
    const Picture* picture = store_.picture(slot_);
    return picture ? pictureImage(*picture) : QImage();
}

void PictureWindow::copyToClipboard() {
    QImage i = image();
    // An empty slot gives a null image, and the clipboard is then left as it was.
    if (!i.isNull()) QApplication::clipboard()->setImage(i);
}

void PictureWindow::keyPressEvent(QKeyEvent* e) {
    if (!e->text().isEmpty()) QApplication::beep();
    // The key is still passed on after the beep, so the menu's shortcuts keep working.
    QMainWindow::keyPressEvent(e);
}

PictureWindow::~PictureWindow() {
    // Because of WA_DeleteOnClose, closing the window runs this destructor and frees the slot.
    store_.close(slot_);
}

} // namespace telvora::terminal::ui
