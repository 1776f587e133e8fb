/*
 * Shows the macro's user window. Picture files are loaded as BMP, RLE or metafile data, a widget
 * paints the background and objects and keeps one push button per button object, and a host
 * creates the dock lazily and turns the macro built-ins into model changes. Every host entry point
 * calls dock() first, so widget_ and dock_ exist before they are used. After each model change the
 * host calls sync(), which rebuilds the buttons and repaints. Mouse presses and button clicks are
 * passed to the model as object ids.
 */
#include "macro/ui/user_window_host.h"

#include "macro/bmp_file.h"
#include "macro/ui/qt_picture_canvas.h"
#include "terminal/rle_decoder.h"

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace telvora::macro {
namespace {

// Files larger than 16 MiB are refused before any byte is read.
constexpr qint64 kMaxPictureFile = 16 * 1024 * 1024;

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // The size check comes before readAll, so an oversized file is never loaded into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPictureFile) return std::nullopt;
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

QColor colourOf(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// An RLE graphics file: the picture between ESC G H (or M) and ESC G N, through the
// terminal's own decoder.
QImage rlePicture(const std::vector<std::uint8_t>& bytes) {
    // If no ESC G H or ESC G M marker is found, the picture is high resolution and decoding starts
    // at the first byte of the file.
    auto res = terminal::PictureResolution::High;
    std::size_t at = 0;
    // i + 2 < size guarantees that the marker's third byte exists.
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
        if (bytes[i] == 0x1B && bytes[i + 1] == 'G' &&
            (bytes[i + 2] == 'H' || bytes[i + 2] == 'M')) {
            res = bytes[i + 2] == 'M' ? terminal::PictureResolution::Medium
                                      : terminal::PictureResolution::High;
            // Decoding starts just after the resolution letter.
            at = i + 3;
            break;
        }
    terminal::Picture pic = terminal::Picture::blank(res);
    terminal::RleDecoder dec;
    dec.start(pic.width, pic.height);
    for (; at < bytes.size(); ++at) {
        // Any ESC, such as the closing ESC G N, ends the data, as does the decoder reporting the
        // end of the picture.
        if (bytes[at] == 0x1B) break;
        if (dec.feed(bytes[at], pic) == terminal::RleDecoder::Step::PictureEnded) break;
    }
    // Every set pixel becomes opaque white and every clear pixel opaque black.
    QImage img(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            img.setPixel(x, y, pic.pixel(x, y) ? 0xFFFFFFFF : 0xFF000000);
    return img;
}

} // namespace

// The .rle extension alone chooses the RLE decoder. Because rlePicture always returns an image,
// any readable .rle file loads, even one with no marker.
std::optional<LoadedPicture> loadBitmapFile(const std::string& path) {
    auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    LoadedPicture pic;
    if (QString::fromStdString(path).endsWith(".rle", Qt::CaseInsensitive)) {
        pic.bitmap = rlePicture(*bytes);
        return pic;
    }
    // Our own header check first: sizes outside the file are refused before Qt reads it.
    if (!dibFromBmpFile(*bytes)) return std::nullopt;
    // The BMP format is named explicitly so Qt does not guess the format from the content.
    if (!pic.bitmap.loadFromData(bytes->data(), int(bytes->size()), "BMP")) return std::nullopt;
    return pic;
}

// The metafile is kept as raw bytes and replayed at every paint. Its header is checked here and
// read again in drawPicture.
std::optional<LoadedPicture> loadMetafile(const std::string& path) {
    auto bytes = readBytes(path);
    if (!bytes || !readWmfHeader(*bytes)) return std::nullopt;
    LoadedPicture pic;
    pic.isMetafile = true;
    pic.wmf = std::move(*bytes);
    return pic;
}

UserWindowWidget::UserWindowWidget(UserWindowModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("User");
    setMinimumSize(16, 16);
}

// Falls back to 1024×768 when the widget is not yet on a screen, so placement in screen units
// still has an extent.
Size UserWindowWidget::screenSize() const {
    const QScreen* s = screen();
    if (!s) return {1024, 768};
    return {s->geometry().width(), s->geometry().height()};
}

int UserWindowWidget::labelHeight() const {
    return fontMetrics().height();
}

void UserWindowWidget::setBackground(std::optional<LoadedPicture> picture) {
    background_ = std::move(picture);
    update();
}

// Pictures are keyed by file name, so objects naming the same file share one picture, and a later
// load replaces the earlier one.
void UserWindowWidget::setFilePicture(const std::string& file, LoadedPicture picture) {
    byFile_[file] = std::move(picture);
}

// QPointer entries that have become null are skipped.
QPushButton* UserWindowWidget::button(int id) const {
    for (const auto& b : buttons_)
        if (b && b->property("objectId").toInt() == id) return b.data();
    return nullptr;
}

// The flag persists, so buttons made by later sync() calls are created visible too.
void UserWindowWidget::showButtons() {
    buttonsShown_ = true;
    for (const auto& b : buttons_)
        if (b) b->show();
}

// All buttons are deleted and made again in the model's object order. placeButtons depends on that
// order to pair the i-th button object with buttons_[i].
void UserWindowWidget::sync() {
    for (const auto& b : buttons_)
        delete b.data();
    buttons_.clear();
    for (const UserObject& o : model_.objects()) {
        if (o.kind != ObjectKind::Button) continue;
        auto* b = new QPushButton(QString::fromStdString(o.label), this);
        b->setProperty("objectId", o.id);
        b->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the main window
        const int id = o.id;
        // The id is captured by value, so the connection stays correct after the model's list
        // changes.
        connect(b, &QPushButton::clicked, this, [this, id] { model_.clicked(id); });
        b->setVisible(buttonsShown_);
        buttons_.push_back(b);
    }
    placeButtons();
    update();
}

void UserWindowWidget::placeButtons() {
    std::size_t i = 0;
    for (const UserObject& o : model_.objects()) {
        // Objects that are not buttons are skipped, and so are button objects beyond the buttons
        // that exist, so the index never runs past buttons_.
        if (o.kind != ObjectKind::Button || i >= buttons_.size()) continue;
        const PixelRect r = model_.place(o, windowSize(), screenSize());
        if (QPushButton* b = buttons_[i++]) b->setGeometry(r.x, r.y, r.w, r.h);
    }
}

// Button positions depend on the window size through pictureFrame, so they are recomputed on every
// resize.
void UserWindowWidget::resizeEvent(QResizeEvent*) {
    placeButtons();
}

// Bitmaps are stretched into r. Metafiles are replayed inside a clip to r, between save and
// restore, so the canvas's pens, brushes and clip do not leak into later drawing.
void UserWindowWidget::drawPicture(QPainter& p, const LoadedPicture& pic, const QRect& r) {
    if (!pic.isMetafile) {
        p.drawImage(r, pic.bitmap);
        return;
    }
    const auto header = readWmfHeader(pic.wmf);
    if (!header) return;
    p.save();
    p.setClipRect(r);
    QtPictureCanvas canvas(p);
    playWmf(pic.wmf, *header, canvas, r.x(), r.y(), r.width(), r.height());
    p.restore();
}

// The painting order is: background colour, then the background picture in its frame, then bitmap
// and metafile objects in model order with bitmap labels below them, then the press overlay on
// top. An object whose file has no stored picture is skipped.
void UserWindowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colourOf(model_.colour));
    if (background_) {
        const PixelRect f = model_.pictureFrame(windowSize());
        drawPicture(p, *background_, QRect(f.x, f.y, f.w, f.h));
    }
    for (const UserObject& o : model_.objects()) {
        if (o.kind != ObjectKind::Bitmap && o.kind != ObjectKind::Metafile) continue;
        const auto pic = byFile_.find(o.file);
        if (pic == byFile_.end()) continue;
        const PixelRect r = model_.place(o, windowSize(), screenSize());
        drawPicture(p, pic->second, QRect(r.x, r.y, r.w, r.h));
        if (o.kind == ObjectKind::Bitmap && !o.label.empty()) {
            // The label strip sits directly under the bitmap, is one font line high and is as wide
            // as the bitmap. TextShowMnemonic draws an "&x" in the label as an underlined x.
            const QRect label(r.x, r.y + r.h, r.w, labelHeight());
            p.fillRect(label, Qt::white);
            p.setPen(Qt::black);
            p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                       QString::fromStdString(o.label));
        }
    }
    // Translucent black (alpha 90) darkens the pressed area.
    if (pressed_) p.fillRect(pressedRect(), QColor(0, 0, 0, 90)); // the press shows inverted
}

// Uses the same placement and label height as the model's hit test, so the overlay covers exactly
// the clickable area. It is empty if the object has gone.
QRect UserWindowWidget::pressedRect() const {
    for (const UserObject& o : model_.objects())
        if (o.id == pressed_ && (o.kind == ObjectKind::Hotspot || o.kind == ObjectKind::Bitmap)) {
            PixelRect r = model_.place(o, {width(), height()}, screenSize());
            if (o.kind == ObjectKind::Bitmap && !o.label.empty()) r.h += labelHeight();
            return QRect(r.x, r.y, r.w, r.h);
        }
    return {};
}

void UserWindowWidget::mousePressEvent(QMouseEvent* e) {
    // hit returns 0 on a miss, and 0 in pressed_ means nothing is pressed.
    pressed_ = model_.hit(int(e->position().x()), int(e->position().y()), windowSize(),
                          screenSize(), labelHeight());
    if (pressed_) update();
}

void UserWindowWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const int over = model_.hit(int(e->position().x()), int(e->position().y()), windowSize(),
                                screenSize(), labelHeight());
    // A click counts only when the release lands on the same object as the press; moving off
    // before releasing cancels it.
    if (over == pressed_) model_.clicked(pressed_);
    pressed_ = 0;
    update();
}

UserWindowHost::UserWindowHost(QMainWindow& window) : window_(window) {}

UserWindowHost::~UserWindowHost() = default;

UserWindowWidget& UserWindowHost::widget() {
    dock();
    return *widget_;
}

// The dock is created once, parented to the main window and left hidden until show(). The widget
// is parented to the dock.
void UserWindowHost::dock() {
    if (dock_) return;
    dock_ = new QDockWidget(&window_);
    dock_->setObjectName("UserDock");
    // An empty widget as the title bar removes the visible title.
    dock_->setTitleBarWidget(new QWidget(dock_)); // no title bar: part of the terminal area
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    widget_ = new UserWindowWidget(model_, dock_);
    dock_->setWidget(widget_);
    dock_->hide();
}

void UserWindowHost::show(int position, int kind, int size, std::uint32_t colour) {
    dock();
    model_.position = position, model_.sizeKind = kind, model_.size = size;
    model_.colour = colour;
    model_.visible = true;
    // Positions 1, 2 and 5 are sized by width and the others by height. Position 2 docks on the
    // right, 3 at the top, 4 at the bottom, and every other value on the left.
    const bool across = position == 1 || position == 2 || position == 5;
    const Qt::DockWidgetArea area = position == 2   ? Qt::RightDockWidgetArea
                                    : position == 3 ? Qt::TopDockWidgetArea
                                    : position == 4 ? Qt::BottomDockWidgetArea
                                                    : Qt::LeftDockWidgetArea;
    window_.addDockWidget(area, dock_);
    dock_->show();
    // The size is a percentage of the terminal area (kind 0) or of the screen.
    const QWidget* central = window_.centralWidget();
    // With kind 0 the base is the central widget's size; otherwise, or when there is no central
    // widget, it is the screen size.
    const QSize base = kind == 0 && central
                           ? central->size()
                           : QSize(widget_->screenSize().w, widget_->screenSize().h);
    const int percent = position == 5 ? 100 : std::clamp(size, 1, 100);
    // For example, position 3 with kind 0, size 25 and an 800×600 centre gives a height of 600 ×
    // 25 / 100 = 150 px. Position 2 with size 30 gives a width of 240 px.
    const int pixels = (across ? base.width() : base.height()) * percent / 100;
    window_.resizeDocks({dock_}, {pixels}, across ? Qt::Horizontal : Qt::Vertical);
    widget_->update();
}

// The natural size is the image's size in pixels. Any nonzero scale sets the flag. sync() follows
// because objects in picture units move with the frame.
bool UserWindowHost::bitmapBackground(int halign, int valign, int scale, const std::string& file) {
    dock();
    auto pic = loadBitmapFile(file);
    if (!pic) return false;
    model_.background = {Background::Bitmap,
                         halign,
                         valign,
                         scale != 0,
                         {pic->bitmap.width(), pic->bitmap.height()}};
    widget_->setBackground(std::move(pic));
    widget_->sync();
    return true;
}

bool UserWindowHost::metafileBackground(int halign, int valign, int scale,
                                        const std::string& file) {
    dock();
    auto pic = loadMetafile(file);
    if (!pic) return false;
    const auto header = readWmfHeader(pic->wmf);
    const QScreen* s = widget_->screen();
    // Uses 96 DPI when the widget has no screen. The natural size comes from the header at these
    // DPI values.
    const int dpiX = s ? int(s->logicalDotsPerInchX()) : 96;
    const int dpiY = s ? int(s->logicalDotsPerInchY()) : 96;
    const PixelSize n = wmfNaturalSize(*header, dpiX, dpiY);
    model_.background = {Background::Metafile, halign, valign, scale != 0, {n.w, n.h}};
    widget_->setBackground(std::move(pic));
    widget_->sync();
    return true;
}

void UserWindowHost::addBitmap(int x, int y, int id, const std::string& label,
                               const std::string& file) {
    dock();
    auto pic = loadBitmapFile(file);
    if (!pic) return;
    // The size is taken from the loaded image. The width and height fields stay 0 because place()
    // uses the natural size for bitmaps.
    UserObject o{ObjectKind::Bitmap,
                 id,
                 x,
                 y,
                 0,
                 0,
                 false,
                 label,
                 file,
                 {pic->bitmap.width(), pic->bitmap.height()}};
    // If the model refuses the object (its kind is full), the picture is not kept and nothing is
    // redrawn.
    if (!model_.add(o)) return;
    widget_->setFilePicture(file, std::move(*pic));
    widget_->sync();
}

// idLabel: the id in decimal, a comma and the label.
void UserWindowHost::addButton(int x, int y, int w, int h, const std::string& idLabel) {
    dock();
    const auto comma = idLabel.find(',');
    if (comma == std::string::npos) return;
    // For example, "7,OK" gives id 7 and the label "OK". A non-numeric id becomes 0 through atoi,
    // and a string with no comma adds nothing.
    const int id = std::atoi(idLabel.substr(0, comma).c_str());
    if (!model_.add({ObjectKind::Button, id, x, y, w, h, false, idLabel.substr(comma + 1), {}, {}}))
        return;
    widget_->sync();
}

void UserWindowHost::addMetafile(int x1, int y1, int x2, int y2, const std::string& file,
                                 bool fixed) {
    dock();
    auto pic = loadMetafile(file);
    if (!pic) return;
    // Metafile objects get id 0. Their picture-unit flag is the opposite of fixed, and add()
    // leaves that flag as given.
    if (!model_.add({ObjectKind::Metafile, 0, x1, y1, x2, y2, !fixed, {}, file, {}})) return;
    widget_->setFilePicture(file, std::move(*pic));
    widget_->sync();
}

void UserWindowHost::addHotspot(int x1, int y1, int x2, int y2, int id) {
    dock();
    if (model_.add({ObjectKind::Hotspot, id, x1, y1, x2, y2, false, {}, {}, {}})) widget_->sync();
}

void UserWindowHost::remove(int kind, int from, int to) {
    // Before the dock exists there is nothing to remove. Kinds 0 and 1 drop the background
    // picture, and kind 0 also hides the dock.
    if (!widget_) return;
    model_.remove(kind, from, to);
    if (kind == 0 || kind == 1) widget_->setBackground(std::nullopt);
    if (kind == 0) dock_->hide();
    widget_->sync();
}

void UserWindowHost::clear() {
    remove(0, 0, 0);
    // Drops any pending click so a later macro does not read it.
    model_.takeClicked();
}

} // namespace telvora::macro
