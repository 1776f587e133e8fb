// tvdlged's main window: the menus, the design view, the position window, .DLG files,
// the clipboard, the save question, undo and the test dialog.
#pragma once
#include "dialogs/dialog_design.h"

#include <QMainWindow>
#include <QMap>

#include <functional>
#include <vector>

namespace telvora::dlgedit {

class DesignView;
class PositionWindow;

// Menu command ids; Undo and Test Dialog are this program's own.
enum Command {
    CmdNew = 200,
    CmdOpen = 201,
    CmdSave = 202,
    CmdSaveAs = 203,
    CmdExit = 204,
    CmdAbout = 205,
    CmdCut = 330,
    CmdCopy = 331,
    CmdPaste = 332,
    CmdUndo = 333,
    CmdTest = 334,
    CmdHelp = 900,
};

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);

    QAction* command(int id) const { return commands_.value(id); }
    DesignView* view() const { return view_; }
    PositionWindow* positionWindow() const { return position_; }
    bool isClean() const { return clean_; }
    QString fileName() const { return path_; }

    // Reads a .DLG file into a fresh design (no save question); false when it could not.
    bool openFile(const QString& path);
    // Writes the design's text to path; false (after the message) when it could not.
    bool saveTo(const QString& path);
    // Asks "Save Changes to File" when the design has changes; false when the user cancels.
    bool saveQuestion();

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildMenus();
    QAction* add(QMenu* menu, int id, const QString& text, std::function<void()> act);
    void newFile();
    void openCommand();
    void save();
    bool saveAs();
    void about();
    void cut();
    void copy();
    void paste();
    void undo();
    void testDialog();
    void help();
    void options(int which);
    void loadText(const std::string& text);
    void newDesign();
    void edited(const dialogs::DialogDesign& before);
    void setClean(bool clean);
    void updateTitle();
    void updateCommands();
    void showSelection();
    void placePositionWindow();
    void message(const QString& text);

    DesignView* view_;
    PositionWindow* position_;
    QMap<int, QAction*> commands_;
    QString path_; // empty = "UnTitled"
    QString dir_;
    bool clean_ = true;
    std::vector<dialogs::DialogDesign> undo_;
};

} // namespace telvora::dlgedit
