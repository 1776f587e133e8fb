// A macro's dialog with every kind of control and its user window with a picture, a
// metafile, a labelled bitmap and buttons, captured under a real X server and window
// manager. Run by tests/app/macro_window_screenshot.sh; not a test.
// Usage: macro_window_screenshot OUT_DIR SEEDS_DIR
#include "app/program_wiring.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/ui/macro_dialog_host.h"
#include "shell/ui/main_window.h"

#include "screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace telvora;
namespace fs = std::filesystem;

namespace {

// Calls act once done() holds, after the screen has had time to settle.
void when(std::function<bool()> done, std::function<void()> act) {
    // The timer has no parent; its own handler removes it with deleteLater once done() holds, so
    // it polls every 50 ms until then.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, done, act] {
        // done and act are copied into the lambda, so they outlive the caller's frame. The timer
        // is stopped before the single shot is scheduled, so act runs only once.
        if (!done()) return;
        poll->stop();
        poll->deleteLater();
        // The 800 ms pause lets the window manager finish mapping and painting before act captures
        // the screen.
        QTimer::singleShot(800, act);
    });
    poll->start(50);
}

void writeText(const fs::path& p, const std::string& s) {
    // Binary mode keeps the CR LF pairs exactly as written, so the list and text controls see them
    // as line ends.
    std::ofstream(p, std::ios::binary) << s;
}

// A landscape of sky, sea and sun as the background picture.
void writePicture(const fs::path& p) {
    // The image is 320 x 200: a gradient sky fills the top 120 rows and flat sea the bottom 80.
    // The sun is centred at (240, 70) with radius 28, so it lies wholly inside the sky.
    QImage img(320, 200, QImage::Format_RGB32);
    QPainter g(&img);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(190, 220, 250));
    g.fillRect(0, 0, 320, 120, sky);
    g.fillRect(0, 120, 320, 80, QColor(20, 80, 120));
    g.setBrush(QColor(250, 200, 40));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QPoint(240, 70), 28, 28);
    g.end();
    // It is saved as BMP because the macro loads this file through BITBKG.
    img.save(QString::fromStdString(p.string()), "BMP");
}

void writeIcon(const fs::path& p) {
    // A 32 x 32 white square with a red square inset 4 pixels, outlined by the painter's default
    // pen.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    QPainter g(&img);
    g.setBrush(QColor(200, 40, 40));
    g.drawRect(4, 4, 24, 24);
    g.end();
    img.save(QString::fromStdString(p.string()), "BMP");
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The QApplication is built before the arguments are checked. The program exits with 2 when
    // OUT_DIR or SEEDS_DIR is missing.
    if (argc < 3) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const fs::path seeds = argv[2];
    const fs::path dir = fs::temp_directory_path() / "tv-macro-screenshot";
    // The working directory is emptied on every run, so no file from an earlier capture shows up
    // in the directory list.
    fs::remove_all(dir);
    fs::create_directories(dir);
    writePicture(dir / "sea.bmp");
    writeIcon(dir / "icon.bmp");
    // "09:13 logged in" matches LINE$ in the macro, so the file list box opens with that line
    // selected. The pattern *.txt lists these three files.
    writeText(dir / "log.txt", "09:12 connected\r\n09:13 logged in\r\n09:20 mail read\r\n");
    writeText(dir / "readme.txt", "Read-only viewer\r\nof a text file.\r\n");
    writeText(dir / "notes.txt", "Notes the macro\r\nsaves on OK.\r\n");
    const std::string d = dir.string();

    shell::ProgramSettings settings;
    settings.tfsDir = d;
    shell::MainWindow window(settings, d + "/telvora.ini");
    app::ProgramWiring wiring(window);
    // A fixed window size keeps the captures the same from run to run.
    window.resize(900, 600);
    window.show();

    // The user window is built and shown before the dialog. After DEND, the macro polls DIALOG?
    // until it stops giving 255, then polls OBJECT? until it is nonzero. While these loops run,
    // both windows stay up for their captures.
    const std::string source =
        "NAME$ = \"Ann\"\r\nFAST = 1\r\nLOG = 1\r\nSTATUS$ = \"Connected at 9600\"\r\n"
        "ITEMS$ = \"red,green,blue\"\r\nITEM$ = \"green\"\r\n"
        "COLOURS$ = \"Black,White,Amber\"\r\nCOLOUR$ = \"Amber\"\r\n"
        "LOGFILE$ = \"" +
        d +
        "/log.txt\"\r\nLINE$ = \"09:13 logged in\"\r\n"
        "PATTERN$ = \"" +
        d +
        "/*.txt\"\r\nPICKED$ = \"\"\r\n"
        "README$ = \"" +
        d + "/readme.txt\"\r\nNOTES$ = \"" + d +
        "/notes.txt\"\r\n"
        "USERWINDOW(1, 0, 40, 15790320)\r\n"
        "R = BITBKG(0, 1, 1, \"" +
        d +
        "/sea.bmp\")\r\n"
        "BUTTON(1000, 7000, 3500, 1200, \"1001,&Dial\")\r\n"
        "BUTTON(5500, 7000, 3500, 1200, \"1002,&Hang up\")\r\n"
        "BUTTON(100, 6500, 900, 350, \"7,&Quit\")\r\n"
        "BITMAP(1500, 6000, 20, \"&Icon\", \"" +
        d +
        "/icon.bmp\")\r\n"
        "METAFILE(500, 500, 3500, 4000, \"" +
        (seeds / "shapes.wmf").string() +
        "\")\r\n"
        "SHOW(0)\r\n"
        "DIALOGBOX 10, 8, 262, 160, 4, \"Every Item\"\r\n"
        "  LTEXT 6, 6, 30, 8, \"&Name:\"\r\n"
        "  EDIT 40, 4, 86, 12, NAME$\r\n"
        "  GROUPBOX 6, 20, 120, 40, \"Speed\"\r\n"
        "  BEGINGROUP_RADIOBUTTON 12, 32, 50, 10, \"&Fast\", FAST\r\n"
        "  RADIOBUTTON 12, 44, 50, 10, \"S&low\", SLOW\r\n"
        "  ENDGROUP_RADIOBUTTON 66, 32, 50, 10, \"&Auto\", AUTO\r\n"
        "  CHECKBOX 66, 44, 50, 10, \"L&og\", LOG\r\n"
        "  VTEXT 6, 64, 120, 9, STATUS$\r\n"
        "  LISTBOX 6, 76, 58, 40, ITEMS$, ITEM$\r\n"
        "  COMBOBOX 68, 76, 58, 42, COLOURS$, COLOUR$\r\n"
        "  FLISTBOX 134, 4, 122, 30, LOGFILE$, LINE$\r\n"
        "  DIRLISTBOX 134, 38, 58, 40, PATTERN$, PICKED$\r\n"
        "  DIRPATH 198, 38, 58, 8\r\n"
        "  STEXT 198, 50, 58, 28, README$\r\n"
        "  SEDIT 134, 82, 122, 30, NOTES$\r\n"
        "  CTEXT 6, 122, 120, 8, \"Centred text\"\r\n"
        "  RTEXT 134, 118, 122, 8, \"Right-aligned text\"\r\n"
        "  DEFPUSHBUTTON 6, 140, 56, 14, \"OK\"\r\n"
        "  CANCELBUTTON 68, 140, 56, 14, \"Cancel\"\r\n"
        "  PUSHBUTTON 134, 140, 56, 14, \"&Help\"\r\n"
        "  UPDATEPB 198, 140, 58, 14, \"&Refresh\"\r\n"
        "DEND\r\n"
        "D = 255\r\nWHILE(D == 255)\r\nD = DIALOG?\r\nWEND\r\n"
        "O = 0\r\nWHILE(O == 0)\r\nO = OBJECT?\r\nWEND\r\nEND\r\n";
    // The source is compiled in-process; on a compile error its code and line are printed and the
    // program exits with 1.
    const macro::CompileResult m = macro::compileMacro(source);
    if (!m.ok()) {
        std::fprintf(stderr, "compile error %d on line %d\n", m.error.code, m.error.line);
        return 1;
    }
    auto& interp = wiring.macros().interpreter();
    if (!interp.startCompiled(m.macro, "screens.tmc")) return 1;
    auto& host = wiring.macroWindows().dialogs();
    // The first capture waits until the dialog host owns a visible window.
    when([&] { return host.window() && host.window()->isVisible(); },
         [&] {
             test::saveRootShot(out + "/macro-dialog.png");
             host.window()->reject(); // Cancel: the macro goes on to its user window
             // After the reject, the host drops its window, and the second capture waits for that.
             when([&] { return !host.window(); },
                  [&] {
                      test::saveRootShot(out + "/macro-user-window.png");
                      // No user-window button is ever clicked, so the OBJECT? loop would not end
                      // on its own. The macro is stopped first, and the application quits 300 ms
                      // later.
                      interp.stop();
                      QTimer::singleShot(300, qApp, &QApplication::quit);
                  });
         });
    return application.exec();
}
