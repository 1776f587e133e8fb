// The metafile player's canvas on a QPainter.
#pragma once
#include "macro/wmf_player.h"

// A forward declaration is enough because the class only holds a reference.
class QPainter;

namespace telvora::macro {

// Draws onto a painter the caller already has open, so it never begins or ends painting itself.
class QtPictureCanvas : public PictureCanvas {
public:
    explicit QtPictureCanvas(QPainter& p);
    void setPen(std::uint32_t colour, int width, bool none) override;
    void setBrush(std::uint32_t colour, bool none) override;
    void line(CanvasPoint from, CanvasPoint to) override;
    void rectangle(CanvasPoint a, CanvasPoint b) override;
    void ellipse(CanvasPoint a, CanvasPoint b) override;
    void polygon(std::span<const CanvasPoint> points) override;
    void polyline(std::span<const CanvasPoint> points) override;

private:
    // Not owned. The painter must outlive the canvas; drawPicture makes one canvas on the stack
    // for each play.
    QPainter& p_;
};

} // namespace telvora::macro
