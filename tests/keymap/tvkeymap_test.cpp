// tvkeymap driven through its menus and dialogs: New, the key editors, Save, Save As,
// Open and the unsaved-changes question.
#include "keyboard_dialog.h"
#include "keymap_window.h"

#include "qt_test_support.h"
#include "terminal/keys/default_maps.h"
#include "terminal/keys/kbd_file.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

namespace telvora::keymap {
namespace {

namespace fs = std::filesystem;
namespace keys = terminal::keys;

using test::onModal;

// Finds a child by object name; a missing one fails the test with that name.
template <typename T = QWidget> T* child(QWidget* w, const char* name) {
    auto* c = w->findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
}

void click(QWidget* w, const char* name) {
    child<QAbstractButton>(w, name)->click();
}

// Answers a message box with button and records its text.
void answer(QMessageBox::StandardButton button, QString* text = nullptr) {
    // Armed before the command that opens the box. The check on the title holds for every question
    // tvkeymap asks.
    onModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), "TVKEYMAP");
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

void accept(QWidget* dialog) {
    static_cast<QDialog*>(dialog)->accept();
}

// Read in binary mode, so the comparison sees the file's exact bytes.
std::vector<std::uint8_t> fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tvkeymap : testing::Test {
    Tvkeymap() : dir(fs::path(TELVORA_BINARY_DIR) / "test-scratch" / "tvkeymap") {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // New File of the given kind; then runs inKeyboard on the keyboard dialog, which the
    // command opens at once.
    void newMap(NewKind kind, std::function<void(KeyboardDialog*)> inKeyboard) {
        // The New dialog's radio buttons are named by the NewKind's number. The second onModal is
        // armed before accepting the New dialog, because accepting it opens the keyboard dialog at
        // once. onModal waits for a modal other than the New dialog open now.
        onModal([=](QWidget* newDialog) {
            child<QRadioButton>(newDialog, QByteArray::number(static_cast<int>(kind)))->click();
            onModal([=](QWidget* kbd) { inKeyboard(static_cast<KeyboardDialog*>(kbd)); });
            accept(newDialog);
        });
        // trigger blocks in the dialogs' exec() calls; the timers armed above drive them and close
        // them.
        window.command(200)->trigger();
    }

    // Clicks key id in the keyboard dialog and fills the editor's fields.
    static void editKey(KeyboardDialog* kbd, int id,
                        std::vector<std::pair<const char*, QString>> fields, bool ok = true,
                        QString* title = nullptr) {
        // The editor's fields are line edits named by number. ok accepts the editor, while false
        // rejects it so nothing is stored.
        onModal([=](QWidget* editor) {
            if (title) *title = editor->windowTitle();
            for (const auto& [name, value] : fields)
                child<QLineEdit>(editor, name)->setText(value);
            if (ok)
                accept(editor);
            else
                static_cast<QDialog*>(editor)->reject();
        });
        // Clicking a key button opens its editor modally; the timer armed above acts on it inside
        // that exec().
        kbd->keyButton(id)->click();
    }

    void saveAs(const QString& name) {
        onModal([=](QWidget* d) {
            child<QLineEdit>(d, "name")->setText(name);
            accept(d);
        });
        // Command 203 is Save As; its dialog's "name" field takes the file name.
        window.command(203)->trigger();
    }

    fs::path dir;
    // Declared after dir, so the window is built with the directory already set.
    KeymapWindow window{dir};
};

// Commands 202, 203 and 206 stay disabled until a map exists; only New (200) among them is
// enabled.
TEST_F(Tvkeymap, StartsWithSaveAndEditGreyed) {
    EXPECT_EQ(window.objectName(), "TVKEYMAP");
    EXPECT_EQ(window.windowTitle(), "Telvora Keyboard Mapper");
    for (int id : {202, 203, 206})
        EXPECT_FALSE(window.command(id)->isEnabled()) << id;
    EXPECT_TRUE(window.command(200)->isEnabled());
}

// Button "1" closes the keyboard dialog and keeps the map. A None map is written as 680 zero
// bytes. Its name gets ".KBD" and is upper-cased, and saving clears the unsaved flag.
TEST_F(Tvkeymap, ANoneMapSavedUnderALowerCaseNameIs680ZeroBytesInUpperCase) {
    newMap(NewKind::None, [](KeyboardDialog* kbd) { click(kbd, "1"); });
    for (int id : {202, 203, 206})
        EXPECT_TRUE(window.command(id)->isEnabled()) << id;
    saveAs("mymap");
    EXPECT_EQ(window.document().fileName(), "MYMAP.KBD");
    EXPECT_EQ(fileBytes(dir / "MYMAP.KBD"), std::vector<std::uint8_t>(680, 0));
    EXPECT_FALSE(window.document().hasUnsavedChanges());
}

// In keyboard mode button 410 is F2, stored in slot 43. Mode 1003 makes button 57 (F1) edit
// Ctrl+F10, slot 40. Mode 1001 shows F2's stored text and disables keypad Enter (360), and mode
// 1002 disables PgUp (780). F3's slot 44 keeps its VT-102 ESC O R.
TEST_F(Tvkeymap, EditorsStoreTheEntryFormInTheRightSlots) {
    QString f1Title, f2Title;
    newMap(NewKind::Vt102, [&](KeyboardDialog* kbd) {
        // Keyboard mode: F2's LEDITKEY, unshifted field.
        editKey(kbd, 410, {{"100", "^[OP"}}, true, &f2Title);
        // Controlled mode: F1 edits Ctrl+F10, slot 40.
        click(kbd, "1003");
        editKey(kbd, 57, {{"100", "^[[21~"}}, true, &f1Title);
        click(kbd, "1001");
        EXPECT_EQ(kbd->keyButton(410)->text(), "^[OP");
        EXPECT_EQ(kbd->keyButton(360)->isEnabled(), false); // keypad Enter
        click(kbd, "1002");
        EXPECT_FALSE(kbd->keyButton(780)->isEnabled()); // PgUp has no Shift case
        click(kbd, "1");
    });
    EXPECT_EQ(f2Title, "When 'F2' is Pressed:");
    EXPECT_EQ(f1Title, "When 'F1' + 'Control' is Pressed:");
    EXPECT_EQ(window.document().map().slot(43), "\x1bOP");
    EXPECT_EQ(window.document().map().slot(40), "\x1b[21~");
    EXPECT_EQ(window.document().map().slot(44), "\x1bOR"); // untouched
}

// "0123456789ABCD" keeps 9 bytes in F3's slot 44 and nothing spills into slot 45. The second edit
// fills only field 108, Ctrl+F3, so slot 22 (Shift+F3) keeps its ANSI bytes. Its 14 characters,
// seven ^ pairs, become 7 control bytes in slot 33.
TEST_F(Tvkeymap, AnEditorStoresAtMostNineBytesAndKeepsFieldsLeftAsShown) {
    newMap(NewKind::Ansi, [&](KeyboardDialog* kbd) {
        editKey(kbd, 420, {{"100", "0123456789ABCD"}}); // F3 unshifted
        // Shift case of F3 untouched in LEDITKEY: slot 22 keeps its bytes.
        editKey(kbd, 420, {{"108", "^A^B^C^D^E^F^G"}}); // Ctrl+F3, 14 characters
        click(kbd, "1");
    });
    const auto& map = window.document().map();
    EXPECT_EQ(map.slot(44), "012345678");
    EXPECT_EQ(map.slot(45), "\x1bOx"); // F4, the next slot
    EXPECT_EQ(map.slot(22), "\x1bOy");
    EXPECT_EQ(map.slot(33), "\x01\x02\x03\x04\x05\x06\x07");
}

// Cancel (button "2") closes the keyboard dialog but leaves the key edit in the document, so the
// map counts as unsaved.
TEST_F(Tvkeymap, CancelAfterEditsLeavesTheMapUnsavedAndExitAsks) {
    newMap(NewKind::Ansi, [&](KeyboardDialog* kbd) {
        editKey(kbd, 430, {{"100", "x"}});
        click(kbd, "2"); // Cancel
    });
    EXPECT_TRUE(window.document().hasUnsavedChanges());
    window.show();
    QString asked;
    answer(QMessageBox::Cancel, &asked);
    // Exit (204) asks "Save Changes to File - " with no name, since the map was never saved.
    // Answering Cancel keeps the window open.
    window.command(204)->trigger();
    EXPECT_EQ(asked, "Save Changes to File - ");
    EXPECT_TRUE(window.isVisible()); // Cancel keeps the program open
    // A key editor cancelled changes nothing and needs no question.
    window.document().create(NewKind::Ansi);
    onModal([&](QWidget* kbd) {
        editKey(static_cast<KeyboardDialog*>(kbd), 430, {{"100", "y"}}, false);
        click(kbd, "2");
    });
    window.command(206)->trigger();
    EXPECT_FALSE(window.document().hasUnsavedChanges());
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Tvkeymap, OpenRefusesAFileOfTheWrongSizeAndKeepsTheMap) {
    std::ofstream(dir / "BAD.KBD") << "short";
    keys::KeyMap good;
    good.setSlot(43, "good");
    keys::writeKbdFile(dir / "good.kbd", good);
    // Set before the window is built, because its Open dialog lists the current directory.
    QDir::setCurrent(QString::fromStdString(dir.string()));
    auto open = [&](const char* name, std::function<void(QWidget*)> next) {
        onModal([=](QWidget* d) {
            auto* files = child<QListWidget>(d, "100");
            auto found = files->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name;
            files->setCurrentItem(found.front());
            onModal(next);
            accept(d);
        });
    };
    KeymapWindow fresh(dir); // the open dialog starts in the current directory
    fresh.document().create(NewKind::Vt52);
    QString message;
    open("BAD.KBD", [&](QWidget* box) {
        message = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    fresh.command(201)->trigger();
    EXPECT_EQ(message, "Error Reading File - BAD.KBD");
    EXPECT_EQ(fresh.document().map(), keys::builtInMap(keys::BuiltInMap::Vt52));
    // Opening a file brings up the keyboard dialog, which is closed here with Cancel ("2").
    open("good.kbd", [](QWidget* kbd) { click(kbd, "2"); });
    fresh.command(201)->trigger();
    EXPECT_EQ(fresh.document().map().slot(43), "good");
    EXPECT_EQ(fresh.document().fileName(), "GOOD.KBD");
}

// A default KeyMap is written as 680 zero bytes, so an unchanged TAKEN.KBD shows that nothing
// replaced it. Answering No leaves the Save As dialog open, and the test then rejects it.
TEST_F(Tvkeymap, SaveAsAsksBeforeReplacingAFile) {
    keys::writeKbdFile(dir / "TAKEN.KBD", keys::KeyMap{});
    newMap(NewKind::Ansi, [](KeyboardDialog* kbd) { click(kbd, "2"); });
    QString asked;
    onModal([&](QWidget* d) {
        child<QLineEdit>(d, "name")->setText("taken");
        answer(QMessageBox::No, &asked);
        accept(d);
        EXPECT_TRUE(d->isVisible()); // No keeps the dialog
        static_cast<QDialog*>(d)->reject();
    });
    window.command(203)->trigger();
    EXPECT_EQ(asked,
              "Replace Existing File? " + QString::fromStdString((dir / "TAKEN.KBD").string()));
    EXPECT_EQ(fileBytes(dir / "TAKEN.KBD"), std::vector<std::uint8_t>(680, 0));
}

// A name that climbs out of the session directory gets a box whose text starts "Cant Create File?
// ". Nothing appears in the parent directory under the upper-cased name.
TEST_F(Tvkeymap, SaveAsRefusesANameOutsideTheSessionDirectory) {
    newMap(NewKind::Ansi, [](KeyboardDialog* kbd) { click(kbd, "2"); });
    QString asked;
    onModal([&](QWidget* d) {
        child<QLineEdit>(d, "name")->setText("../escape.kbd");
        answer(QMessageBox::Ok, &asked);
        accept(d);
        static_cast<QDialog*>(d)->reject();
    });
    window.command(203)->trigger();
    EXPECT_TRUE(asked.startsWith("Cant Create File? ")) << asked.toStdString();
    EXPECT_FALSE(fs::exists(dir.parent_path() / "ESCAPE.KBD"));
}

} // namespace
} // namespace telvora::keymap
