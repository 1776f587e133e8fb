// The program's help: pages kept in resources/help/, keyed by help context number, shown
// in a small browser window. Links between pages use "ctx:NUMBER".
#pragma once
#include <QDialog>

class QTextBrowser;

namespace telvora::shell {

class HelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    void showContext(int context);
    QTextBrowser* browser() const { return browser_; }

    // Opens (or raises) the one help window at the topic of `context`.
    static HelpViewer* show(QWidget* parent, int context);
    // The page for a context: its own, else the index.
    static QString page(int context);

private:
    QTextBrowser* browser_;
};

} // namespace telvora::shell
