// The user window in the main window: a dock without a title bar on the side USERWINDOW(
// names, drawing the model's background picture, bitmaps and metafile pictures, with a
// push button child for each button object. Clicks reach the model as OBJECT? reads them.
#pragma once
#include "macro/user_window.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QDockWidget;
class QMainWindow;
class QPushButton;

namespace telvora::macro {

struct LoadedPicture {
    QImage bitmap;                 // bitmaps and RLE pictures
    std::vector<std::uint8_t> wmf; // metafile bytes
    bool isMetafile = false;
};
// A bitmap file (or an RLE graphics file by its extension); nothing when it cannot be read.
std::optional<LoadedPicture> loadBitmapFile(const std::string& path);
// A placeable metafile; nothing when it cannot be read or its header is refused.
std::optional<LoadedPicture> loadMetafile(const std::string& path);

class UserWindowWidget : public QWidget {
    Q_OBJECT
public:
    explicit UserWindowWidget(UserWindowModel& model, QWidget* parent = nullptr);

    // Everything drawn or placed again from the model and the pictures.
    void sync();
    void setBackground(std::optional<LoadedPicture> picture);
    // The picture of the objects drawn from a file.
    void setFilePicture(const std::string& file, LoadedPicture picture);
    void showButtons();
    // The push button of button object id, if any (tests click it).
    QPushButton* button(int id) const;
    Size screenSize() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void placeButtons();
    void drawPicture(QPainter& p, const LoadedPicture& pic, const QRect& r);
    Size windowSize() const { return {width(), height()}; }
    int labelHeight() const;
    QRect pressedRect() const;

    UserWindowModel& model_;
    std::optional<LoadedPicture> background_;
    std::map<std::string, LoadedPicture> byFile_;
    std::vector<QPointer<QPushButton>> buttons_;
    bool buttonsShown_ = false;
    int pressed_ = 0;
};

class UserWindowHost {
public:
    explicit UserWindowHost(QMainWindow& window);
    ~UserWindowHost();

    UserWindowModel& model() { return model_; }
    UserWindowWidget& widget(); // made on first use, hidden until USERWINDOW(
    // USERWINDOW(: dock it on its side and show it.
    void show(int position, int kind, int size, std::uint32_t colour);
    bool bitmapBackground(int halign, int valign, int scale, const std::string& file);
    bool metafileBackground(int halign, int valign, int scale, const std::string& file);
    void addBitmap(int x, int y, int id, const std::string& label, const std::string& file);
    void addButton(int x, int y, int w, int h, const std::string& idLabel);
    void addMetafile(int x1, int y1, int x2, int y2, const std::string& file, bool fixed);
    void addHotspot(int x1, int y1, int x2, int y2, int id);
    void remove(int kind, int from, int to);
    // The end of the macro: everything goes and the window hides.
    void clear();

private:
    void dock();
    QMainWindow& window_;
    UserWindowModel model_;
    QDockWidget* dock_ = nullptr;
    UserWindowWidget* widget_ = nullptr;
};

} // namespace telvora::macro
