// The file dialogs of tvkeymap: NEW (kind of the new map), OPEN (a .kbd from any
// directory) and SAVEAS (a name in the session-file directory).
#pragma once
#include "document.h"

#include <QDialog>
#include <QDir>

#include <filesystem>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace telvora::keymap {

class NewDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewDialog(QWidget* parent);
    NewKind kind() const;

private:
    QButtonGroup* kinds_;
};

class OpenDialog : public QDialog {
    Q_OBJECT
public:
    OpenDialog(const QDir& dir, QWidget* parent);
    // The chosen file, after the dialog was accepted.
    std::filesystem::path selectedFile() const;
    const QDir& directory() const { return dir_; }
    // Changes into a directory of the directory list ("[..]" or "[name]").
    void enterDirectory(const QString& entry);

private:
    void fill();
    void openSelected();

    QDir dir_;
    QListWidget* files_;
    QListWidget* dirs_;
    QLabel* path_;
};

class SaveAsDialog : public QDialog {
    Q_OBJECT
public:
    SaveAsDialog(const Document& document, QWidget* parent);
    // The stored form of the typed name, after the dialog was accepted.
    std::string fileName() const { return name_; }

    void accept() override;

private:
    const Document& document_;
    QLineEdit* field_;
    std::string name_;
};

} // namespace telvora::keymap
