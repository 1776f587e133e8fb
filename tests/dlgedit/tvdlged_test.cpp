// tvdlged driven with the mouse and keys through Qt Test: placing, moving, sizing, copying,
// deleting and undoing; the option dialogs; .DLG files with the save question; the
// clipboard; the test dialog made by the one dialog builder; hostile files.
#include "design_view.h"
#include "editor_window.h"
#include "option_dialogs.h"
#include "position_window.h"

#include "dialogs/dialog_text.h"
#include "dialogs/ui/built_dialog.h"
#include "keymap/qt_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

namespace telvora::dlgedit {
namespace {

namespace fs = std::filesystem;
using dialogs::DialogDesign;
using dialogs::ItemKind;
using test::onModal;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Answers the next message box with button; its text (line breaks as shown) goes to text.
// then, when given, runs before the answer (to wait for what opens next).
void answer(QMessageBox::StandardButton button, QString* text = nullptr,
            std::function<void()> then = {}) {
    onModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), "Telvora Dialog Editor");
        if (text) *text = box->text();
        if (then) then();
        box->button(button)->click();
    });
}

// Picks path in the next file dialog.
void chooseFile(const fs::path& path, std::function<void()> then = {}) {
    onModal([=](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(d);
        d->selectFile(QString::fromStdString(path.string()));
        if (then) then();
        QMetaObject::invokeMethod(d, "accept");
    });
}

struct Tvdlged : testing::Test {
    Tvdlged() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "tvdlged") {
        fs::remove_all(dir);
        fs::create_directories(dir);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~Tvdlged() override {
        if (!window.isClean()) answer(QMessageBox::No);
        window.close();
    }

    DesignView* view() { return window.view(); }
    const DialogDesign& design() { return view()->design(); }
    // The point of dialog units (x, y) of the frame's client area.
    QPoint client(int x, int y) {
        return view()->clientRect().topLeft() + QPoint(view()->toPixelsX(x), view()->toPixelsY(y));
    }
    void place(ItemKind kind, int x, int y) {
        window.command(dialogs::kindInfo(kind).command)->trigger();
        QTest::mouseClick(view(), Qt::LeftButton, {}, client(x, y));
    }
    // A drag with the left button from one point to another, with modifiers at the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers atRelease = {}) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), from + (to - from) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, atRelease, to);
    }
    QPoint centre(int index) { return view()->itemRect(index).center(); }

    fs::path dir;
    EditorWindow window;
};

TEST_F(Tvdlged, PlaceMoveSizeCopyDeleteAndUndo) {
    EXPECT_TRUE(window.isClean());
    EXPECT_TRUE(window.windowTitle().endsWith("- UnTitled"));
    EXPECT_FALSE(window.command(CmdSave)->isEnabled());

    place(ItemKind::CheckBox, 10, 12);
    ASSERT_EQ(design().items.size(), 1u);
    const auto& box = design().items[0];
    EXPECT_EQ(box.kind, ItemKind::CheckBox);
    EXPECT_EQ(std::tie(box.x, box.y, box.cx, box.cy), std::make_tuple(10, 12, 28, 10));
    EXPECT_EQ(box.var1, "Var1");
    EXPECT_EQ(view()->selected(), 0);
    EXPECT_FALSE(window.isClean());
    EXPECT_TRUE(window.positionWindow()->lines().contains("(x,y).....: 10, 12"));
    EXPECT_TRUE(window.positionWindow()->lines().contains("Type......: CHECKBOX"));

    // A click outside the frame while placing creates nothing.
    window.command(dialogs::kindInfo(ItemKind::Edit).command)->trigger();
    QTest::mouseClick(view(), Qt::LeftButton, {},
                      view()->frameRect().bottomRight() + QPoint(20, 20));
    EXPECT_EQ(design().items.size(), 1u);
    EXPECT_FALSE(view()->placing());

    // Moving by the mouse goes in whole dialog units.
    drag(centre(0), centre(0) + QPoint(view()->toPixelsX(6), view()->toPixelsY(4)));
    EXPECT_EQ(design().items[0].x, 16);
    EXPECT_EQ(design().items[0].y, 16);

    // Dragged far out of the frame, the item stays inside it.
    drag(centre(0), centre(0) - QPoint(400, 400));
    EXPECT_EQ(design().items[0].x, 0);
    EXPECT_EQ(design().items[0].y, 0);
    drag(centre(0), centre(0) + QPoint(4000, 4000));
    EXPECT_EQ(design().items[0].x, design().frame.cx - 28);
    EXPECT_EQ(design().items[0].y, design().frame.cy - 10);
    drag(centre(0), centre(0) + QPoint(view()->toPixelsX(20 - design().items[0].x),
                                       view()->toPixelsY(20 - design().items[0].y)));
    ASSERT_EQ(design().items[0].x, 20);

    // The right-hand handle moves the right edge only.
    const QRect r = view()->itemRect(0);
    drag(QPoint(r.right() + 1, r.center().y()),
         QPoint(r.right() + 1 + view()->toPixelsX(10), r.center().y()));
    EXPECT_EQ(design().items[0].x, 20);
    EXPECT_EQ(design().items[0].cx, 38);

    // Keys: arrows move, Shift+arrows size, by one unit.
    QTest::keyClick(view(), Qt::Key_Right);
    QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(design().items[0].x, 21);
    EXPECT_EQ(design().items[0].cy, 11);

    // Ctrl at the release leaves the item and adds a copy at the end of the list.
    const auto original = design().items[0];
    drag(centre(0), centre(0) + QPoint(0, view()->toPixelsY(20)), Qt::ControlModifier);
    ASSERT_EQ(design().items.size(), 2u);
    EXPECT_EQ(design().items[0], original);
    auto copy = original;
    copy.y += 20;
    EXPECT_EQ(design().items[1], copy);
    EXPECT_EQ(view()->selected(), 1);

    // Del removes the selected item; Undo brings it back; Del on the frame does nothing.
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(design().items.size(), 1u);
    window.command(CmdUndo)->trigger();
    ASSERT_EQ(design().items.size(), 2u);
    EXPECT_EQ(design().items[1], copy);
    view()->select(kSelectFrame);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(design().items.size(), 2u);

    // Undo of a move puts the item back.
    view()->select(0);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(design().items[0].x, 20);
    window.command(CmdUndo)->trigger();
    EXPECT_EQ(design().items[0].x, 21);
}

TEST_F(Tvdlged, FrameMovesAndSizesButNeverBelowZero) {
    view()->select(kSelectFrame);
    const auto before = design().frame;
    const QPoint inside = view()->frameRect().topLeft() + QPoint(2, 2);
    drag(inside, inside - QPoint(2000, 2000));
    EXPECT_EQ(design().frame.x, 0);
    EXPECT_EQ(design().frame.y, 0);
    EXPECT_EQ(design().frame.cx, before.cx);
    const QRect f = view()->frameRect();
    drag(QPoint(f.center().x(), f.bottom() + 1),
         QPoint(f.center().x(), f.bottom() + 1 + view()->toPixelsY(8)));
    EXPECT_EQ(design().frame.cy, before.cy + 8);
    EXPECT_TRUE(window.positionWindow()->lines().contains("Main Dialog"));
}

TEST_F(Tvdlged, PlacingStopsAtTheLimits) {
    DialogDesign d = design();
    for (int i = 0; i < 8; ++i)
        d.items.push_back(dialogs::newItem(ItemKind::GroupBox, 0, 0));
    view()->setDesign(d);
    QString text;
    answer(QMessageBox::Ok, &text);
    place(ItemKind::GroupBox, 5, 5);
    EXPECT_EQ(text, "A dialog holds at most 8 group boxes!");
    EXPECT_EQ(design().groupBoxes(), 8u);

    while (d.items.size() < dialogs::kMaxItems)
        d.items.push_back(dialogs::newItem(ItemKind::Text, 0, 0));
    view()->setDesign(d);
    answer(QMessageBox::Ok, &text);
    place(ItemKind::Text, 5, 5);
    EXPECT_EQ(text, "A dialog holds at most 100 items!");
    EXPECT_EQ(design().items.size(), dialogs::kMaxItems);
}

TEST_F(Tvdlged, OptionDialogRefusesAQuoteAndStoresOnOk) {
    place(ItemKind::PushButton, 5, 5);
    QString refused;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<dialogs::BuiltDialog*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Push Button Options");
        qobject_cast<QLineEdit*>(d->widget(IdText))->setText("Say \"hi\"");
        answer(QMessageBox::Ok, &refused);
        qobject_cast<QPushButton*>(d->widget(dialogs::IdOk))->click();
        // Still open: fix the text, make it the default button, and OK.
        EXPECT_TRUE(d->isVisible());
        qobject_cast<QLineEdit*>(d->widget(IdText))->setText("&Go");
        qobject_cast<QAbstractButton*>(d->widget(IdFirstSubKind + 1))->click();
        qobject_cast<QPushButton*>(d->widget(dialogs::IdOk))->click();
    });
    QTest::mouseDClick(view(), Qt::LeftButton, {}, centre(0));
    EXPECT_TRUE(refused.contains("double quote"));
    EXPECT_EQ(design().items[0].text, "&Go");
    EXPECT_EQ(design().items[0].sub, dialogs::PushDefault);
}

TEST_F(Tvdlged, SaveReopenAndTheSaveQuestion) {
    place(ItemKind::ListBox, 4, 4);
    place(ItemKind::ComboBox, 60, 4);
    const fs::path file = dir / "setup.dlg";

    // New with changes asks; Cancel keeps everything.
    QString asked;
    answer(QMessageBox::Cancel, &asked);
    window.command(CmdNew)->trigger();
    EXPECT_EQ(asked, "Save Changes to File - UnTitled");
    EXPECT_EQ(design().items.size(), 2u);

    // Yes on an untitled design goes through Save As.
    answer(QMessageBox::Yes, nullptr, [&] { chooseFile(file); });
    window.command(CmdNew)->trigger();
    EXPECT_TRUE(design().items.empty());
    EXPECT_TRUE(window.isClean());
    std::string written = fileText(file);
    const auto read = dialogs::readDialogText(written);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.design.items.size(), 2u);
    EXPECT_NE(written.find("COMBOBOX"), std::string::npos);
    EXPECT_NE(written.find("\r\n   DEND\r\n"), std::string::npos);

    // Open reads it back; Save is enabled and writes the same bytes.
    chooseFile(file);
    window.command(CmdOpen)->trigger();
    EXPECT_TRUE(window.windowTitle().endsWith("- setup.dlg"));
    EXPECT_EQ(design(), read.design);
    EXPECT_TRUE(window.command(CmdSave)->isEnabled());
    fs::remove(file);
    window.command(CmdSave)->trigger();
    // Names are kept as typed and read back upper-cased.
    EXPECT_NE(written.find("Var1$"), std::string::npos);
    written = fileText(file);
    EXPECT_EQ(written, dialogs::writeDialogText(read.design));
    EXPECT_NE(written.find("VAR1$"), std::string::npos);

    // No goes on and drops the changes.
    QTest::keyClick(view(), Qt::Key_Tab);
    QTest::keyClick(view(), Qt::Key_Right);
    answer(QMessageBox::No, &asked);
    window.command(CmdNew)->trigger();
    EXPECT_EQ(asked, "Save Changes to File - setup.dlg");
    EXPECT_TRUE(design().items.empty());
    EXPECT_EQ(fileText(file), written);

    // Save As over an existing file asks first.
    place(ItemKind::Edit, 4, 4);
    chooseFile(file, [&] { answer(QMessageBox::No, &asked); });
    window.command(CmdSaveAs)->trigger();
    EXPECT_EQ(asked, "Replace Existing File? setup.dlg");
    EXPECT_EQ(fileText(file), written);
}

// One of the program's own dialogs opened, saved unchanged, edited and saved again: its
// ids, flags and lengths stay with their items, and a copy made with Ctrl gets no id.
TEST_F(Tvdlged, OpensEditsAndSavesAProgramDialogWithoutLoss) {
    const fs::path file = dir / "SYSTEM.DLG";
    const std::string original =
        fileText(fs::path(TELVORA_SOURCE_DIR) / "resources" / "dialogs" / "SYSTEM.dlg");
    writeFile(file, original);
    ASSERT_TRUE(window.openFile(QString::fromStdString(file.string())));
    const DialogDesign opened = design();
    ASSERT_EQ(opened.items.at(1).attributes.id, 101);
    window.command(CmdSave)->trigger();
    EXPECT_EQ(fileText(file), original);

    // Moved four units right and saved: that line alone changes.
    drag(centre(1), centre(1) + QPoint(view()->toPixelsX(4), 0));
    ASSERT_EQ(design().items.at(1).x, opened.items[1].x + 4);
    window.command(CmdSave)->trigger();
    DialogDesign expected = opened;
    expected.items[1].x += 4;
    const auto moved = dialogs::readDialogText(fileText(file));
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved.design, expected);

    // A copy keeps the flags and the length but not the id.
    drag(centre(1), centre(1) + QPoint(0, view()->toPixelsY(6)), Qt::ControlModifier);
    ASSERT_EQ(design().items.size(), opened.items.size() + 1);
    const auto& copy = design().items.back();
    EXPECT_FALSE(copy.attributes.id);
    EXPECT_EQ(copy.attributes.maxLength, 255);
    EXPECT_EQ(design().items[1].attributes.id, 101);
    window.command(CmdSave)->trigger();
    const auto copied = dialogs::readDialogText(fileText(file));
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(copied.design, design());
}

TEST_F(Tvdlged, ClipboardCopyAndPaste) {
    place(ItemKind::Edit, 4, 4);
    window.command(CmdCopy)->trigger();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), dialogs::writeDialogText(design()));
    EXPECT_TRUE(window.command(CmdPaste)->isEnabled());

    QApplication::clipboard()->setText("DIALOGBOX 1,2,100,50\r\nLTEXT 1,1,20,8,\"Hi\"\r\nDEND");
    answer(QMessageBox::No); // the save question for the placed edit box
    window.command(CmdPaste)->trigger();
    ASSERT_EQ(design().items.size(), 1u);
    EXPECT_EQ(design().items[0].text, "Hi");
    EXPECT_EQ(design().frame.cx, 100);
}

TEST_F(Tvdlged, CutCopiesThenClears) {
    place(ItemKind::RadioButton, 4, 4);
    const std::string text = dialogs::writeDialogText(design());
    answer(QMessageBox::No);
    window.command(CmdCut)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
    EXPECT_TRUE(design().items.empty());
    EXPECT_TRUE(window.isClean());
}

TEST_F(Tvdlged, ExitAsksAndCancelKeepsTheWindow) {
    place(ItemKind::Edit, 4, 4);
    QString asked;
    answer(QMessageBox::Cancel, &asked);
    window.command(CmdExit)->trigger();
    EXPECT_EQ(asked, "Save Changes to File - UnTitled");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(design().items.size(), 1u);
}

TEST_F(Tvdlged, HelpPagesSwitchAndComeBack) {
    onModal([](QWidget* w) {
        auto* modify = w->findChild<QPushButton*>("modify");
        auto* page = w->findChild<QLabel*>("page");
        ASSERT_TRUE(modify && page);
        const QString general = page->text();
        modify->click();
        EXPECT_EQ(modify->text(), "&General Help");
        EXPECT_NE(page->text(), general);
        modify->click();
        EXPECT_EQ(page->text(), general);
        EXPECT_EQ(modify->text(), "Help for &Modify Existing");
        static_cast<QDialog*>(w)->accept();
    });
    window.command(CmdHelp)->trigger();
}

TEST_F(Tvdlged, HostileFilesAreRefusedWithAMessage) {
    std::string many = "DIALOGBOX 1,2,300,200\r\n";
    for (int i = 0; i < 101; ++i)
        many += "LTEXT 1,1,20,8,\"x\"\r\n";
    writeFile(dir / "many.dlg", many + "DEND\r\n");
    QString text;
    answer(QMessageBox::Ok, &text);
    EXPECT_TRUE(window.openFile(QString::fromStdString((dir / "many.dlg").string())));
    EXPECT_TRUE(text.startsWith("Error Creating Dlg!\n"));
    EXPECT_EQ(design().items.size(), dialogs::kMaxItems);

    writeFile(dir / "nodend.dlg", "DIALOGBOX 1,2,3,4\r\nEDIT 1,2,3,4,A$\r\n");
    answer(QMessageBox::Ok, &text);
    window.openFile(QString::fromStdString((dir / "nodend.dlg").string()));
    EXPECT_TRUE(text.contains("before DEND"));
    EXPECT_EQ(design().items.size(), 1u);

    writeFile(dir / "huge.dlg", std::string(2 << 20, ' '));
    answer(QMessageBox::Ok, &text);
    EXPECT_FALSE(window.openFile(QString::fromStdString((dir / "huge.dlg").string())));
    EXPECT_EQ(text, "Cannot allocate Enough Memory ");

    answer(QMessageBox::Ok, &text);
    EXPECT_FALSE(window.openFile(QString::fromStdString((dir / "absent.dlg").string())));
    EXPECT_TRUE(text.startsWith("Can't Open File - "));
}

TEST_F(Tvdlged, TestDialogShowsTheControlsWhereTheEditorDrawsThem) {
    ASSERT_TRUE(window.openFile(TELVORA_SOURCE_DIR "/tests/dlgedit/every_item.dlg"));
    const DialogDesign d = design();
    int checked = 0;
    onModal([&](QWidget* w) {
        auto* t = qobject_cast<dialogs::BuiltDialog*>(w);
        ASSERT_TRUE(t);
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            const auto& it = d.items[i];
            const bool silent = it.kind == ItemKind::Text || it.kind == ItemKind::GroupBox;
            const int id = it.kind == ItemKind::PushButton && it.sub == dialogs::PushDefault  ? 1
                           : it.kind == ItemKind::PushButton && it.sub == dialogs::PushCancel ? 2
                           : silent                                                           ? -1
                                    : 100 + int(i);
            QWidget* control = t->control(i);
            ASSERT_TRUE(control) << i;
            // Texts and group boxes never report and have no id, as in a compiled dialog.
            EXPECT_EQ(t->widget(id), silent ? nullptr : control) << i;
            // The same place and size in pixels as in the editor's frame. A combo box's
            // height in the frame covers its open list; closed, it is as high as its style.
            const QRect drawn = view()->itemWidget(int(i))->geometry();
            if (it.kind == ItemKind::ComboBox) {
                EXPECT_EQ(control->pos(), drawn.topLeft()) << i;
                EXPECT_EQ(control->width(), drawn.width()) << i;
                EXPECT_LE(control->height(), drawn.height()) << i;
            } else {
                EXPECT_EQ(control->geometry(), drawn) << i;
            }
            ++checked;
        }
        qobject_cast<QPushButton*>(t->widget(dialogs::IdOk))->click();
    });
    window.command(CmdTest)->trigger();
    EXPECT_EQ(checked, int(d.items.size()));
}

} // namespace
} // namespace telvora::dlgedit
