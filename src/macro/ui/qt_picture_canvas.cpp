/*
 * Carries the metafile player's drawing calls over to a QPainter owned by the caller. Pen and
 * brush calls replace the painter's current pen or brush, and each shape call draws with the pair
 * last set. Colours arrive as packed integers and are split into channels here; points are
 * converted one by one into Qt points.
 */
#include "macro/ui/qt_picture_canvas.h"

#include <QPainter>
#include <QPolygon>

namespace telvora::macro {
namespace {

// The lowest byte is red, the next is green and the third is blue; the top byte is ignored. For
// example, 0x00FF0000 gives blue (0, 0, 255).
QColor colourOf(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
QPoint pt(CanvasPoint c) {
    return {c.x, c.y};
}
QPolygon polygonOf(std::span<const CanvasPoint> points) {
    QPolygon poly;
    for (CanvasPoint c : points)
        poly << pt(c);
    return poly;
}

} // namespace

// Until the metafile sets its own pen or brush, outlines are drawn in black and shapes are filled
// with white.
QtPictureCanvas::QtPictureCanvas(QPainter& p) : p_(p) {
    p_.setPen(Qt::black);
    p_.setBrush(Qt::white);
}

void QtPictureCanvas::setPen(std::uint32_t colour, int width, bool none) {
    // With none set, the shape is drawn without an outline; otherwise the outline has the given
    // colour and width.
    p_.setPen(none ? QPen(Qt::NoPen) : QPen(colourOf(colour), width));
}
void QtPictureCanvas::setBrush(std::uint32_t colour, bool none) {
    p_.setBrush(none ? QBrush(Qt::NoBrush) : QBrush(colourOf(colour)));
}
void QtPictureCanvas::line(CanvasPoint from, CanvasPoint to) {
    p_.drawLine(pt(from), pt(to));
}
void QtPictureCanvas::rectangle(CanvasPoint a, CanvasPoint b) {
    // normalized() turns two opposite corners in any order into a rectangle with a positive width
    // and height. For example, corners (50,50) and (10,10) draw the same rectangle as (10,10) and
    // (50,50).
    p_.drawRect(QRect(pt(a), pt(b)).normalized());
}
void QtPictureCanvas::ellipse(CanvasPoint a, CanvasPoint b) {
    p_.drawEllipse(QRect(pt(a), pt(b)).normalized());
}
void QtPictureCanvas::polygon(std::span<const CanvasPoint> points) {
    p_.drawPolygon(polygonOf(points));
}
void QtPictureCanvas::polyline(std::span<const CanvasPoint> points) {
    p_.drawPolyline(polygonOf(points));
}

} // namespace telvora::macro
