// The RLE picture windows and the VT-52 right double-click under the offscreen platform:
// a Vidtex stream opens a window per picture, shows and copies the bitmap, frees its slot
// when closed; the ninth picture is refused with 4057; a right double-click in VT-52 sends
// the VT52 cursor keys; a picture written by the headless playback loads back as the same
// image through Qt's PNG reader.
#include "terminal/playback_dump.h"
#include "terminal/ui/picture_windows.h"
#include "terminal/ui/terminal_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace telvora::test {
namespace {

using namespace telvora::terminal;
using terminal::ui::PictureWindows;

// Encodes a count as one printable byte, 32 + n; run(4) is '$'.
std::string run(int n) {
    return std::string(1, static_cast<char>(32 + n));
}

// A medium picture: row 0 white from 4 to 11, row 1 white from 0 to 2.
const std::string kPicture =
    "\eGM" + run(4) + run(8) + run(95) + run(0) + run(21) + run(3) + "\eGN";

// Pictures arrive only in Vidtex streams, so every test here starts from a Vidtex terminal.
class Pictures : public ::testing::Test {
protected:
    static TerminalSettings vidtex() {
        TerminalSettings s;
        s.emulation = Emulation::Vidtex;
        return s;
    }
    Terminal terminal{vidtex()};
};

// Two copies of the picture fill slots 1 and 2; each window sits 25 pixels further right per slot
// and leaves room for the 128 x 96 bitmap.
TEST_F(Pictures, EachPictureOpensItsWindowShowingTheBitmap) {
    PictureWindows windows(terminal.pictures());
    terminal.write(kPicture + kPicture);
    for (int slot : {1, 2}) {
        auto* w = windows.window(slot);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), "Telvora RLE Graphics");
        EXPECT_EQ(w->pos().x(), 25 * slot);
        EXPECT_GE(w->centralWidget()->width(), 128);
        EXPECT_GE(w->centralWidget()->height(), 96);
    }
    // The grab is scaled to the bitmap's size so that its pixels line up with the bitmap's: (6,0)
    // lies inside the white run 4..11, and (1,0) lies before it.
    QImage shown = windows.window(1)->centralWidget()->grab().toImage().scaled(128, 96);
    EXPECT_EQ(QColor(shown.pixel(6, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(shown.pixel(1, 0)), QColor(Qt::black));
    // Copy! puts the bitmap itself on the clipboard.
    windows.window(1)->copyToClipboard();
    // The clipboard holds the bitmap at its own 128 x 96, so the run edges can be checked exactly:
    // 3 is black and 4 white on row 0, and 2 is white and 3 black on row 1.
    QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(128, 96));
    EXPECT_EQ(QColor(copied.pixel(4, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(copied.pixel(3, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(copied.pixel(2, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(copied.pixel(3, 1)), QColor(Qt::black));
}

TEST_F(Pictures, ClosingTheWindowFreesTheSlotAndEndsThePictureArriving) {
    PictureWindows windows(terminal.pictures());
    // A picture that has begun but has no end sequence yet keeps slot 1 in use.
    terminal.write("\eGM" + run(1) + run(1));
    ASSERT_TRUE(terminal.pictures().inUse(1));
    windows.window(1)->close();
    // The window is deleted later; both event passes are needed before the slot shows as free and
    // window(1) returns null.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(terminal.pictures().inUse(1));
    EXPECT_EQ(windows.window(1), nullptr);
    // The rest of the picture, the stray "x" included, goes nowhere once the window has closed;
    // after the end sequence the parser is in text mode, so "y" lands at column 0.
    terminal.write(run(2) + run(2) + "x\eGNy");
    EXPECT_EQ(terminal.vt52Parser().pictureSlot(), Vt52Parser::kTextMode);
    EXPECT_EQ(terminal.screen().chars(0)[0], 'y');
    // The freed slot takes the next picture.
    terminal.write(kPicture);
    EXPECT_NE(windows.window(1), nullptr);
}

TEST_F(Pictures, NinthPictureAsksForMessage4057) {
    PictureWindows windows(terminal.pictures());
    std::vector<int> messages;
    windows.onRefused = [&](int m) { messages.push_back(m); };
    // There are 8 slots: the ninth picture is refused once with 4057, and the count stays at 8.
    for (int i = 0; i < 9; ++i)
        terminal.write(kPicture);
    EXPECT_EQ(messages, std::vector<int>{4057});
    EXPECT_EQ(terminal.pictures().count(), 8);
}

TEST_F(Pictures, RightDoubleClickInVt52SendsVt52CursorKeys) {
    struct Case {
        Emulation emulation;
        QByteArray sent;
    };
    // VT-52 gets its own ESC C / ESC B keys, VT-102 gets CSI keys, and Ansi sends nothing.
    for (Case c : {Case{Emulation::Vt52, "\eC\eC\eC\eB"},
                   Case{Emulation::Vt102, "\e[C\e[C\e[C\e[B"}, Case{Emulation::Ansi, ""}}) {
        TerminalSettings s;
        s.emulation = c.emulation;
        Terminal t(s);
        terminal::ui::TerminalWidget widget(t);
        widget.resize(widget.autoSize());
        widget.show();
        t.write("ab\r\ncd");
        t.write(c.emulation == Emulation::Vt52 ? "\eH" : "\e[H");
        widget.tick();
        QApplication::processEvents();
        auto* v = widget.view();
        QPoint cell(3 * v->characterWidth() + 1, v->lineHeight() + v->lineHeight() / 2);
        QSignalSpy sent(&widget, &terminal::ui::TerminalWidget::sendRequested);
        QTest::mouseDClick(v->viewport(), Qt::RightButton, {}, cell);
        // An empty spy compares as an empty array, which is what the Ansi case expects.
        EXPECT_EQ(sent.isEmpty() ? QByteArray() : sent.at(0).at(0).toByteArray(), c.sent)
            << static_cast<int>(c.emulation);
    }
}

TEST_F(Pictures, PlaybackWritesThePictureAsPngThatQtReadsBack) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps concurrent runs apart.
    fs::path dir = fs::temp_directory_path() / ("telvora_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "capture", std::ios::binary) << "Weather map\r\n" + kPicture + "done";
    std::string png = (dir / "map.png").string();
    std::string capture = (dir / "capture").string();
    const char* args[] = {"telvora",       "--playback", capture.c_str(),
                          "--emulation",   "Vidtex",     "--dump-screen",
                          "--picture-png", "1",          png.c_str()};
    std::ostringstream out, err;
    ASSERT_EQ(runPlaybackCommand(9, args, out, err), 0) << err.str();
    // The picture leaves nothing on the text screen, so "done" starts the row after "Weather map".
    EXPECT_EQ(out.str().substr(0, 17), "Weather map\ndone\n");
    QImage read(QString::fromStdString(png));
    // The PNG is the bitmap at full size; 4 and 11 are the ends of the white run on row 0, and 12
    // is past it.
    ASSERT_EQ(read.size(), QSize(128, 96));
    EXPECT_EQ(QColor(read.pixel(4, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(read.pixel(11, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(read.pixel(12, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(read.pixel(2, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(read.pixel(3, 1)), QColor(Qt::black));
    // No picture in slot 2: a failure, not an empty file.
    const char* missing[] = {"telvora",       "--playback", capture.c_str(),
                             "--emulation",   "Vidtex",     "--dump-screen",
                             "--picture-png", "2",          png.c_str()};
    // An empty slot fails with exit code 1 rather than writing a file.
    EXPECT_EQ(runPlaybackCommand(9, missing, out, err), 1);
    fs::remove_all(dir);
}

} // namespace
} // namespace telvora::test
