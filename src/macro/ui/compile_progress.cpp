/*
 * Runs compileFile while a modal window shows the line reached, with a Cancel button, and after a
 * failure turns the same window into a message box. Events are processed only inside the progress
 * callback, so a Cancel click is noticed only when the compiler calls back. On success the
 * function returns at once, and the window closes when box goes out of scope.
 */
#include "macro/ui/compile_progress.h"

#include "macro/macro_dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace telvora::macro::ui {

namespace {
// The window follows the compiler without slowing it: a look at events every 50 ms.
constexpr qint64 kRefreshMs = 50;
} // namespace

CompileFileResult compileWithProgress(const std::string& sourcePath, bool debug, QWidget* parent) {
    QDialog box(parent);
    box.setWindowTitle(QStringLiteral("Macro Compiler"));
    auto* column = new QVBoxLayout(&box);
    const QString name =
        QString::fromStdString(std::filesystem::path(sourcePath).filename().string());
    column->addWidget(new QLabel(QStringLiteral("Compiling %1").arg(name)));
    auto* status = new QLabel(QStringLiteral("Line 0"));
    status->setObjectName(QStringLiteral("compileStatus"));
    column->addWidget(status);
    auto* button = new QPushButton(QStringLiteral("&Cancel"));
    column->addWidget(button);
    bool cancelled = false;
    // cancelled is captured by reference; this holds because box and its connections end with this
    // call.
    QObject::connect(button, &QPushButton::clicked, &box, [&] { cancelled = true; });
    box.setModal(true);
    box.show();

    CompileOptions options;
    options.debug = debug;
    QElapsedTimer refresh;
    refresh.start();
    // Label and events are refreshed at most once per 50 ms; the callback returns false once
    // Cancel has been clicked.
    options.progress = [&](int line) {
        if (refresh.elapsed() >= kRefreshMs) {
            status->setText(QStringLiteral("Line %1").arg(line));
            QCoreApplication::processEvents();
            refresh.restart();
        }
        return !cancelled;
    };
    CompileFileResult r = compileFile(sourcePath, options);
    if (r.ok()) return r;
    status->setText(QString::fromStdString(compileFailureText(r)));
    button->setText(QStringLiteral("&Ok"));
    // The Cancel handler is removed before OK is wired to accept, so the click only closes the
    // window, and exec waits for it in a nested loop.
    QObject::disconnect(button, nullptr, &box, nullptr);
    QObject::connect(button, &QPushButton::clicked, &box, &QDialog::accept);
    box.exec();
    return r;
}

} // namespace telvora::macro::ui
