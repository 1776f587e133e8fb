// Macro dialogs, menus and the user window in the main window as telvora wires it, each
// from macro source: the macro keeps running while its dialog is up and polls DIALOG?,
// MENU? and OBJECT? for what the user did.
#include "app/program_wiring.h"
#include "app_test_support.h"
#include "dialogs/ui/built_dialog.h"
#include "macro/compiler.h"
#include "macro/program_builtins.h"
#include "macro/ui/macro_dialog_host.h"
#include "macro/ui/macro_menu_view.h"
#include "macro/ui/user_window_host.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

constexpr int kBound = 20000; // generous: the machine may be busy

struct Program {
    fs::path dir;
    shell::MainWindow window;
    app::ProgramWiring wiring;
    explicit Program(const std::string& name)
        : dir(fs::temp_directory_path() / name),
          window(settingsIn(dir), (dir / "telvora.ini").string()), wiring(window) {
        window.show();
    }
    static shell::ProgramSettings settingsIn(const fs::path& dir) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        shell::ProgramSettings s;
        s.tfsDir = dir.string();
        return s;
    }
    macro::Interpreter& interp() { return wiring.macros().interpreter(); }
    void run(const std::string& source) {
        const macro::CompileResult m = macro::compileMacro(source);
        ASSERT_TRUE(m.ok()) << "error " << m.error.code << " on line " << m.error.line;
        ASSERT_TRUE(interp().startCompiled(m.macro, "window.tmc"));
    }
    dialogs::BuiltDialog* dialog() { return wiring.macroWindows().dialogs().window(); }
    template <class W> W* control(int index) {
        return qobject_cast<W*>(dialog()->control(std::size_t(index)));
    }
    std::int32_t global(int i) { return interp().program().globalInts[std::size_t(i)]; }
    std::string globalText(int i) { return interp().program().globalStrings[std::size_t(i)]; }
};

// Polls DIALOG? until it gives something, keeps the code in D.
const char* const kWaitForResult = "D = 255\r\nWHILE(D == 255)\r\nD = DIALOG?\r\nWEND\r\n";

TEST(MacroDialog, FilledFromVariablesPolledAndCopiedBack) {
    Program p("tv-macro-dialog");
    p.run(std::string("COLS$ = \"red,green,blue\"\r\nCOL$ = \"green\"\r\nNAME$ = \"Ann\"\r\n"
                      "B = 1\r\nR2 = 1\r\nSIZES$ = \"S,M,L\"\r\nSIZE$ = \"M\"\r\n"
                      "DIALOGBOX 10, 10, 200, 120, 4, \"Pick\"\r\n"
                      "  LISTBOX 4, 4, 60, 50, COLS$, COL$\r\n"
                      "  EDIT 70, 4, 60, 12, NAME$\r\n"
                      "  CHECKBOX 70, 20, 60, 10, \"&Bold\", B\r\n"
                      "  BEGINGROUP_RADIOBUTTON 70, 32, 60, 10, \"One\", R1\r\n"
                      "  ENDGROUP_RADIOBUTTON 70, 44, 60, 10, \"Two\", R2\r\n"
                      "  COMBOBOX 140, 4, 50, 42, SIZES$, SIZE$\r\n"
                      "  DEFPUSHBUTTON 50, 100, 40, 14, \"OK\"\r\n"
                      "DEND\r\n") +
          kWaitForResult +
          "PUTGLOBALINT(0, D)\r\nPUTGLOBALINT(1, DIALOG?)\r\nPUTGLOBALSTR(0, COL$)\r\n"
          "UPDATEDLG(0)\r\n" +
          kWaitForResult +
          "PUTGLOBALINT(2, D)\r\nPUTGLOBALINT(3, B)\r\n"
          "PUTGLOBALINT(4, R1 * 10 + R2)\r\nPUTGLOBALSTR(1, NAME$ + \"|\" + SIZE$)\r\nEND\r\n");
    ASSERT_TRUE(runUntil([&] { return p.dialog() && p.dialog()->isVisible(); }, kBound));
    EXPECT_TRUE(p.dialog()->isModal());

    // red, green, blue: three items, green the second and selected
    auto* list = p.control<QListWidget>(0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "green");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(p.control<QLineEdit>(1)->text(), "Ann");
    EXPECT_TRUE(p.control<QCheckBox>(2)->isChecked());
    EXPECT_FALSE(p.control<QRadioButton>(3)->isChecked());
    EXPECT_TRUE(p.control<QRadioButton>(4)->isChecked());
    EXPECT_EQ(p.control<QComboBox>(5)->currentText(), "M");

    // A selection: list box 0 reports 150, then 255; the dialog stays and is locked.
    list->setCurrentRow(2);
    ASSERT_TRUE(
        runUntil([&] { return p.globalText(0) == list->item(2)->text().toStdString(); }, kBound));
    EXPECT_EQ(p.global(0), 150);
    EXPECT_EQ(p.global(1), 255);
    ASSERT_TRUE(
        runUntil([&] { return !p.wiring.macroWindows().dialogs().dialog()->locked(); }, kBound));

    // The user edits, toggles and presses OK: everything is copied back.
    p.control<QLineEdit>(1)->setText("Bob");
    p.control<QCheckBox>(2)->click();
    p.control<QRadioButton>(3)->click();
    p.control<QComboBox>(5)->setCurrentIndex(2);
    p.control<QPushButton>(6)->click();
    ASSERT_TRUE(runUntil([&] { return !p.interp().running(); }, kBound));
    EXPECT_EQ(p.global(2), 1);
    EXPECT_EQ(p.globalText(1), "Bob|L");
    EXPECT_EQ(p.global(3), 0);
    EXPECT_EQ(p.global(4), 10); // R1 on, R2 off
    EXPECT_FALSE(p.dialog());
}

TEST(MacroDialog, ModelessDialogLeavesTheMacroRunning) {
    Program p("tv-macro-modeless");
    p.run("N = 0\r\n"
          "DIALOGBOX 10, 10, 120, 60, 8\r\n"
          "  UPDATEPB 4, 4, 50, 14, \"&Again\"\r\n"
          "  PUSHBUTTON 60, 4, 50, 14, \"&Go\"\r\n"
          "DEND\r\n"
          "D = 255\r\nWHILE(D != 2)\r\nD = DIALOG?\r\nIF(D == 100) UPDATEDLG(0)\r\n"
          "N = N + 1\r\nWEND\r\n"
          "PUTGLOBALINT(0, N)\r\n"
          "DESTROYDLG\r\nPUTGLOBALINT(1, DIALOG?)\r\nEND\r\n");
    ASSERT_TRUE(runUntil([&] { return p.dialog() && p.dialog()->isVisible(); }, kBound));
    EXPECT_FALSE(p.dialog()->isModal());
    // the macro goes on counting while the dialog is up
    ASSERT_TRUE(runUntil([&] { return p.interp().intVariable("N") > 50; }, kBound));
    auto* update = p.control<QPushButton>(0);
    update->click();
    // an update button keeps the dialog open and locks it until UPDATEDLG(
    ASSERT_TRUE(
        runUntil([&] { return !p.wiring.macroWindows().dialogs().dialog()->locked(); }, kBound));
    EXPECT_TRUE(p.dialog()->isVisible());
    p.control<QPushButton>(1)->click(); // a push button: a modeless dialog stays too
    ASSERT_TRUE(runUntil([&] { return !p.interp().running(); }, kBound));
    EXPECT_GT(p.global(0), 50);
    EXPECT_EQ(p.global(1), 0); // DESTROYDLG ends it as Cancel does
    EXPECT_FALSE(p.dialog());
}

TEST(MacroDialog, FileAndDirectoryListsCopyBackAtMost255Characters) {
    Program p("tv-macro-filelists");
    fs::create_directories(p.dir / "sub");
    std::ofstream(p.dir / "lines.txt", std::ios::binary)
        << "short\r\n" << std::string(300, 'x') << "\nlast";
    const std::string d = p.dir.string();
    p.run("F$ = \"" + d + "/lines.txt\"\r\nL$ = \"last\"\r\nP$ = \"" + d +
          "/*.txt\"\r\nS$ = \"\"\r\n"
          "DIALOGBOX 0, 0, 200, 100\r\n"
          "  FLISTBOX 4, 4, 100, 60, F$, L$\r\n"
          "  DIRLISTBOX 110, 4, 80, 60, P$, S$\r\n"
          "  DIRPATH 110, 70, 80, 8\r\n"
          "DEND\r\n" +
          kWaitForResult + "PUTGLOBALINT(0, D)\r\nPUTGLOBALINT(1, LEN(L$))\r\nUPDATEDLG(0)\r\n" +
          kWaitForResult + "PUTGLOBALINT(2, D)\r\nPUTGLOBALSTR(0, S$)\r\nDESTROYDLG\r\nEND\r\n");
    ASSERT_TRUE(runUntil([&] { return p.dialog() && p.dialog()->isVisible(); }, kBound));
    auto* lines = p.control<QListWidget>(0);
    auto* files = p.control<QListWidget>(1);
    ASSERT_TRUE(lines && files);
    // CR LF, LF and the end of the file each end a line; the selection variable picks one
    ASSERT_EQ(lines->count(), 3);
    EXPECT_EQ(lines->item(1)->text().size(), 300);
    EXPECT_EQ(lines->currentRow(), 2);
    // matching files first, then the parent and the subdirectories
    std::vector<QString> shown;
    for (int i = 0; i < files->count(); ++i)
        shown.push_back(files->item(i)->text());
    EXPECT_EQ(shown, (std::vector<QString>{"lines.txt", "[..]", "[sub]"}));
    EXPECT_EQ(qobject_cast<QLabel*>(p.dialog()->control(2))->text().toStdString(), d);

    lines->setCurrentRow(1); // the 300-character line
    ASSERT_TRUE(runUntil([&] { return p.global(0) == 200; }, kBound));
    EXPECT_EQ(p.global(1), 255);
    ASSERT_TRUE(runUntil([&] { return !p.wiring.macroWindows().dialogs().dialog()->locked(); },
                         kBound));
    files->setCurrentRow(0);
    ASSERT_TRUE(runUntil([&] { return !p.interp().running(); }, kBound));
    EXPECT_EQ(p.global(2), 250);
    EXPECT_EQ(p.globalText(0), d + "/lines.txt");
}

TEST(MacroMenus, SixteenBarsAndACommandReachesMenuQ) {
    Program p("tv-macro-menus");
    QMenuBar* bar = p.window.menuBar();
    auto visibleCount = [bar] {
        const QList<QAction*> all = bar->actions();
        return std::count_if(all.begin(), all.end(), [](QAction* a) { return a->isVisible(); });
    };
    const auto ownVisible = visibleCount();
    p.run("N = 0\r\nB = ADDBAR\r\nFIRST = B\r\nWHILE(B != 0)\r\nN = N + 1\r\nB = ADDBAR\r\nWEND\r\n"
          "PUTGLOBALINT(0, N)\r\nPUTGLOBALINT(1, B)\r\n"
          "M = ADDMENU(FIRST, \"&Tools\")\r\nADDCOMMAND(M, 42, \"&Go\")\r\n"
          "ADDCOMMAND(M, 43, \"&Stop\")\r\nENABLEMENU(FIRST, 43, 1)\r\n"
          "OWN = MENUBAR?\r\nSHOWBAR(FIRST)\r\nPUTGLOBALINT(2, MENUBAR? == FIRST)\r\n"
          "PUTGLOBALINT(3, OWN != FIRST)\r\n"
          "V = 0\r\nWHILE(V == 0)\r\nV = MENU?\r\nWEND\r\nPUTGLOBALINT(4, V)\r\n"
          "PUTGLOBALINT(5, MENU?)\r\nEND\r\n");
    auto& view = p.wiring.macroWindows().menuView();
    ASSERT_TRUE(runUntil([&] { return view.commandAction(0) != nullptr; }, kBound));
    EXPECT_EQ(p.global(0), 16);
    EXPECT_EQ(p.global(1), 0); // the seventeenth
    EXPECT_EQ(p.global(2), 1);
    EXPECT_EQ(p.global(3), 1);
    // only the macro's popup shows, its second command greyed
    std::vector<QString> shown;
    for (QAction* a : bar->actions())
        if (a->isVisible()) shown.push_back(a->text());
    EXPECT_EQ(shown, std::vector<QString>{"&Tools"});
    EXPECT_FALSE(view.commandAction(1)->isEnabled());
    view.commandAction(0)->trigger();
    ASSERT_TRUE(runUntil([&] { return !p.interp().running(); }, kBound));
    EXPECT_EQ(p.global(4), 42);
    EXPECT_EQ(p.global(5), 0);
    // the program's own bar is back
    EXPECT_EQ(visibleCount(), ownVisible);
    EXPECT_EQ(bar->actions().size(), ownVisible);
}

// A 4 x 2 bitmap, 24 bits a pixel, rows padded to 12 bytes: written out by hand.
std::vector<std::uint8_t> smallBmp() {
    std::vector<std::uint8_t> b = {
        'B', 'M', 78, 0, 0,  0, 0, 0, 0, 0, 54, 0, 0, 0,        // file header: size 78, bits at 54
        40,  0,   0,  0, 4,  0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, // 40-byte header, 4 x 2, 24 bits
        0,   0,   0,  0, 24, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, // no compression, 24 bytes
        0,   0,   0,  0, 0,  0, 0, 0};
    for (int i = 0; i < 24; ++i)
        b.push_back(std::uint8_t(i * 10));
    return b;
}

TEST(MacroUserWindow, PictureUnitButtonsFollowThePictureOnResize) {
    Program p("tv-macro-user");
    const fs::path bmp = p.dir / "pic.bmp";
    {
        const auto bytes = smallBmp();
        std::ofstream(bmp, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    p.run("USERWINDOW(1, 0, 50, 16777215)\r\n"
          "PUTGLOBALINT(0, BITBKG(0, 0, 1, \"" +
          bmp.string() +
          "\"))\r\n"
          "PUTGLOBALINT(1, BITBKG(0, 0, 1, \"" +
          (p.dir / "none.bmp").string() +
          "\"))\r\n"
          "BUTTON(5000, 5000, 2500, 5000, \"1001,&Pic\")\r\n"
          "BUTTON(100, 100, 500, 300, \"7,&Fix\")\r\n"
          "BUTTON(100, 100, 500, 300, \"no comma\")\r\n"
          "SHOW(0)\r\n"
          "O = 0\r\nWHILE(O == 0)\r\nO = OBJECT?\r\nWEND\r\nPUTGLOBALINT(2, O)\r\n"
          "PUTGLOBALINT(3, OBJECT?)\r\nEND\r\n");
    auto& user = p.wiring.macroWindows().userWindow();
    ASSERT_TRUE(runUntil(
        [&] { return user.widget().button(7) && user.widget().button(7)->isVisible(); }, kBound));
    EXPECT_EQ(p.global(0), 1);
    EXPECT_EQ(p.global(1), 0);
    EXPECT_EQ(user.model().count(macro::ObjectKind::Button), 2);
    QPushButton* pic = user.widget().button(1001);
    QPushButton* fixed = user.widget().button(7);
    ASSERT_TRUE(pic);

    // The 4 x 2 picture is centred: the button's corner is its middle, its size a quarter
    // of the picture's width and half its height.
    auto expectOnPicture = [&] {
        const QSize w = user.widget().size();
        const int x = (w.width() - 4) / 2, y = (w.height() - 2) / 2;
        EXPECT_EQ(pic->geometry(), QRect(x + 2, y + 1, 1, 1));
    };
    user.widget().resize(300, 200);
    expectOnPicture();
    const QRect fixedBefore = fixed->geometry();
    const QPoint picBefore = pic->pos();
    user.widget().resize(420, 260);
    expectOnPicture();
    EXPECT_NE(pic->pos(), picBefore);
    EXPECT_EQ(fixed->geometry(), fixedBefore); // screen units: unmoved

    pic->click();
    ASSERT_TRUE(runUntil([&] { return !p.interp().running(); }, kBound));
    EXPECT_EQ(p.global(2), 1001);
    EXPECT_EQ(p.global(3), 0);
    // the end of the macro takes the user window away
    EXPECT_EQ(user.model().objects().size(), 0u);
    EXPECT_FALSE(user.model().visible);
}

} // namespace
} // namespace telvora
