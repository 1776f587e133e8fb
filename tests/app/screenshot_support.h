// Shared by the screenshot programs that run the main window under Xvfb.
#pragma once
#include "dialogs/ui/built_dialog.h"

#include <QAbstractButton>
#include <QProcess>
#include <QString>
#include <cstdio>

namespace telvora::test {

// The whole screen, window frames included, as the user sees it; prints the file's name.
inline void saveRootShot(const QString& file) {
    QProcess shot;
    shot.start("import", {"-window", "root", file});
    shot.waitForFinished(20000);
    std::printf("%s\n", qPrintable(file));
}

// Presses button `id` of a dialog made by the dialog builder.
inline void clickDialogButton(QWidget* w, int id) {
    if (auto* d = qobject_cast<dialogs::BuiltDialog*>(w))
        if (auto* b = qobject_cast<QAbstractButton*>(d->widget(id))) b->click();
}

} // namespace telvora::test
