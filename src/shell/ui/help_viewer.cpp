/*
 * Shows resource HTML pages by help context in one shared, non-modal dialog. Link clicks inside a
 * page are caught and turned back into context numbers.
 */
#include "shell/ui/help_viewer.h"

#include "base/resources.h"
#include "shell/command_ids.h"

#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace telvora::shell {

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Telvora Help");
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    // The browser follows no links itself; only ctx: links are acted on, so "ctx:52" shows context
    // 52 and any other scheme does nothing.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == "ctx") showContext(url.path().toInt());
    });
    layout->addWidget(browser_);
    resize(560, 440);
}

QString HelpViewer::page(int context) {
    // The help-on-help page serves the contexts that ask for help itself.
    if (context == 0 || context == cmd::About ||
        (context >= cmd::HelpIndex && context <= cmd::HelpProcedures && context != cmd::HelpIndex))
        context = 304;
    auto text = base::resource("help/" + std::to_string(context) + ".html");
    if (!text) text = base::resource("help/300.html");
    return text ? QString::fromUtf8(text->data(), qsizetype(text->size())) : QString();
}

void HelpViewer::showContext(int context) {
    browser_->setHtml(page(context));
}

HelpViewer* HelpViewer::show(QWidget* parent, int context) {
    // WA_DeleteOnClose deletes the window when it is closed, and the QPointer then reads null, so
    // the next call builds a new window with that call's parent.
    static QPointer<HelpViewer> viewer;
    if (!viewer) {
        viewer = new HelpViewer(parent);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->showContext(context);
    viewer->QDialog::show();
    viewer->raise();
    return viewer;
}

} // namespace telvora::shell
