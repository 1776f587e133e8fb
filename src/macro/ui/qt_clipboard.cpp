/*
 * Connects the macro clipboard to Qt's: text passes as UTF-8, and bitmaps pass as DIBs, converted
 * to and from BMP file bytes through bmp_file. Every call first checks that a QGuiApplication
 * exists and returns nullopt or false without one.
 */
#include "macro/ui/qt_clipboard.h"

#include "macro/bmp_file.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace telvora::macro {

namespace {

QClipboard* clipboard() {
    // QGuiApplication::clipboard needs a GUI application; without one this returns null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

std::optional<std::string> QtMacroClipboard::text() {
    QClipboard* c = clipboard();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    // An empty optional both when there is no clipboard and when it holds no text.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

bool QtMacroClipboard::setText(const std::string& utf8) {
    QClipboard* c = clipboard();
    if (!c) return false;
    c->clear();
    c->setText(QString::fromStdString(utf8));
    return true;
}

std::optional<std::vector<std::uint8_t>> QtMacroClipboard::bitmap() {
    QClipboard* c = clipboard();
    if (!c) return std::nullopt;
    const QImage image = c->image();
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes the image as BMP file bytes in memory, and dibFromBmpFile converts them to the DIB
    // the macro side uses.
    if (!image.save(&buffer, "BMP")) return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return dibFromBmpFile(std::span(p, std::size_t(bytes.size())));
}

bool QtMacroClipboard::setBitmap(const std::vector<std::uint8_t>& dib) {
    QClipboard* c = clipboard();
    const auto file = bmpFileFromDib(dib);
    // A DIB that bmpFileFromDib cannot convert makes the call return false before the clipboard is
    // touched.
    if (!c || !file) return false;
    QImage image;
    if (!image.loadFromData(file->data(), qsizetype(file->size()), "BMP")) return false;
    // The old contents are cleared before the image is set.
    c->clear();
    c->setImage(image);
    return true;
}

} // namespace telvora::macro
