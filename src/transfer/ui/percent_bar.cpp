// Painting the percent bar.
#include "transfer/ui/percent_bar.h"

#include <QPainter>

namespace telvora::transfer::ui {

void PercentBar::setPermille(std::optional<int> permille) {
    // Equal values skip the repaint, and two empty optionals compare equal, so repeated reports of
    // an unknown length cause no extra painting.
    if (permille == permille_) return;
    permille_ = permille;
    update(); // repainted by the window system, coalesced
}

void PercentBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The frame is one pixel short on the right and bottom because drawRect with a one-pixel pen
    // covers one pixel past the rectangle's width and height.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    p.setPen(Qt::black);
    p.drawRect(outer);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const bool mono = depth() <= 1;
    if (!permille_) {
        p.fillRect(inner, Qt::gray);
        return;
    }
    // Multiplying before dividing keeps precision, and clamping keeps the bar inside the frame: an
    // inner width of 200 at 375 permille gives 200 * 375 / 1000 = 75 pixels done.
    const int done = inner.width() * std::clamp(*permille_, 0, 1000) / 1000;
    p.fillRect(inner.adjusted(done, 0, 0, 0), mono ? QColor(Qt::black) : QColor(0, 0, 127));
    p.fillRect(QRect(inner.left(), inner.top(), done, inner.height()),
               mono ? QColor(255, 255, 0) : QColor(127, 127, 0));
}

} // namespace telvora::transfer::ui
