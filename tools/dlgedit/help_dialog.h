// The help dialog: the general page and the pages on modifying an existing dialog and on
// creating a new one; the button of the page shown turns into "&General Help".
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace telvora::dlgedit {

class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);

private:
    enum Page { General, Modify, Create };
    void showPage(Page page);
    QLabel* page_;
    QPushButton *modify_, *create_;
    Page shown_ = General;
};

} // namespace telvora::dlgedit
