// tvkeymap's main window: the File menu (New, Open, Save, Save As, Exit, About), Edit!
// (the keyboard dialog) and Help, over one Document.
#pragma once
#include "document.h"

#include <QDir>
#include <QMainWindow>

#include <map>

class QAction;
class QLabel;

namespace telvora::keymap {

class KeymapWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KeymapWindow(std::filesystem::path sessionDir, QWidget* parent = nullptr);

    Document& document() { return document_; }
    QAction* command(int id) const;

    // The menu commands by id: 200 New File, 201 Open File, 202 Save, 203 Save As,
    // 204 Exit, 205 About, 206 Edit!, 900 Help.
    void newFile();
    void openFile();
    bool saveFile();
    bool saveFileAs();
    void editKeyboard();
    // Shows the document's state: commands enabled once a map exists, name, changes.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addCommand(QWidget* menu, int id, const char* text);
    // Asks "Save Changes to File - ". Returns false when the caller must stop: Cancel
    // while closing, or a save that failed.
    bool settleUnsaved(bool closing);
    bool reportSave(terminal::keys::KbdStatus status);

    Document document_;
    QDir openDir_;
    std::map<int, QAction*> commands_;
    QLabel* status_;
};

} // namespace telvora::keymap
