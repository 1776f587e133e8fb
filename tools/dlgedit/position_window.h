// The modeless "Dlg Item Position" window: where the selected object is, its size, type
// and variables. The editor keeps it at its own lower right corner.
#pragma once
#include "dialogs/dialog_design.h"

#include <QWidget>

class QLabel;

namespace telvora::dlgedit {

class PositionWindow : public QWidget {
    Q_OBJECT
public:
    explicit PositionWindow(QWidget* owner);
    void showFrame(const dialogs::DesignFrame& frame);
    void showItem(const dialogs::DesignItem& item);
    void showNothing();
    // The four lines as shown, for tests.
    QString lines() const;

private:
    void set(int x, int y, int cx, int cy, const QString& type, const QString& variable);
    QLabel *position_, *size_, *type_, *variable_;
};

} // namespace telvora::dlgedit
