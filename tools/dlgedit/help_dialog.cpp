/*
 * Builds a help window with one word-wrapped label, two page buttons and an OK button that accepts
 * the dialog. showPage is the one place that sets the label text and both button captions from the
 * chosen page and records it in shown_, so the captions always match the page on view. The button
 * of the page already shown reads "&General Help" and returns to the general page.
 */
#include "help_dialog.h"

#include "texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvora::dlgedit {

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString(text::kTitle) + " Help");
    page_ = new QLabel(this);
    page_->setWordWrap(true);
    page_->setMinimumWidth(420);
    page_->setObjectName("page");
    modify_ = new QPushButton(this);
    modify_->setObjectName("modify");
    create_ = new QPushButton(this);
    create_->setObjectName("create");
    auto* close = new QPushButton("&OK", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify_);
    buttons->addWidget(create_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(page_);
    box->addStretch();
    box->addLayout(buttons);
    // Clicking a page button while its own page is shown goes back to General, so one button both
    // opens and leaves its page.
    connect(modify_, &QPushButton::clicked, this,
            [this] { showPage(shown_ == Modify ? General : Modify); });
    connect(create_, &QPushButton::clicked, this,
            [this] { showPage(shown_ == Create ? General : Create); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    showPage(General);
}

void HelpDialog::showPage(Page page) {
    shown_ = page;
    page_->setText(page == Modify   ? text::kHelpModify
                   : page == Create ? text::kHelpCreate
                                    : text::kHelpGeneral);
    modify_->setText(page == Modify ? "&General Help" : "Help for &Modify Existing");
    create_->setText(page == Create ? "&General Help" : "Help for Create &New");
}

} // namespace telvora::dlgedit
