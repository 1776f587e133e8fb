/*
 * Builds the three bottom strips from Qt widgets and keeps them in step with the state pushed in
 * through show and the setters. Clicks leave only through the public std::function members, and
 * each one is checked for being set before it is called. The command bar's captions come from
 * base::toggleCaptions, which fits them to the current width, so they are recomputed on resize and
 * whenever the capture or macro name changes.
 */
#include "shell/ui/bars.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace telvora::shell {

namespace {
// Check boxes show their mnemonic but must not grab Alt+letter: the menu titles and the
// window's own toggle shortcuts decide which letter does what.
void setCaption(QAbstractButton* b, const QString& text) {
    b->setText(text);
    // The empty key sequence removes the shortcut Qt derives from the & in the text.
    b->setShortcut(QKeySequence());
}
} // namespace

CommandBar::CommandBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch();
    for (int i = 0; i < base::kToggleCount; ++i) {
        auto* b = new QCheckBox(this);
        b->setFocusPolicy(Qt::NoFocus);
        // Stays disabled until the first show() reports the toggle's state.
        b->setEnabled(false);
        b->setObjectName(QStringLiteral("toggle%1").arg(i));
        // clicked fires only on user clicks, not on setChecked in show(), so updating the bar
        // never calls pressed.
        connect(b, &QCheckBox::clicked, this, [this, i] {
            if (pressed) pressed(static_cast<base::Toggle>(i));
        });
        buttons_[i] = b;
        row->addWidget(b);
    }
    row->addStretch();
    relabel();
}

void CommandBar::show(const base::Toggles& t, const std::string& captureFile,
                      const std::string& macroName) {
    for (int i = 0; i < base::kToggleCount; ++i) {
        const auto& f = t[static_cast<base::Toggle>(i)];
        buttons_[i]->setEnabled(!f.disabled);
        buttons_[i]->setChecked(f.on);
    }
    // The caption measuring is skipped when neither name has changed; the enabled and checked
    // states are still set on every call.
    if (captureFile != captureFile_ || macroName != macroName_) {
        captureFile_ = captureFile;
        macroName_ = macroName;
        relabel();
    }
}

void CommandBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relabel();
}

void CommandBar::relabel() {
    const QFontMetrics fm(font());
    const int check = style()->pixelMetric(QStyle::PM_IndicatorWidth);
    auto captions = base::toggleCaptions(
        width(), check,
        [&fm](const std::string& s) { return fm.horizontalAdvance(QString::fromStdString(s)); },
        captureFile_, macroName_);
    for (int i = 0; i < base::kToggleCount; ++i)
        setCaption(buttons_[i], QString::fromStdString(captions[i]));
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    message_ = new QLabel(this);
    message_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    message_->setObjectName("statusMessage");
    clock_ = new QLabel("00:00:00", this);
    clock_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    clock_->setAlignment(Qt::AlignCenter);
    clock_->setObjectName("statusClock");
    // Sized once, for the widest clock text plus 12 pixels, so the field keeps its width as the
    // digits change.
    clock_->setFixedWidth(QFontMetrics(clock_->font()).horizontalAdvance(" 00:00:00") + 12);
    row->addWidget(message_, 1);
    row->addWidget(clock_);
}

FunctionKeyBar::FunctionKeyBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    set_ = new QPushButton("C&tl", this);
    set_->setFocusPolicy(Qt::NoFocus);
    set_->setFixedWidth(QFontMetrics(set_->font()).horizontalAdvance("TTTT") + 12);
    connect(set_, &QPushButton::clicked, this, [this] {
        if (setPressed) setPressed();
    });
    row->addWidget(set_);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setObjectName(QStringLiteral("fkey%1").arg(i + 2));
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (keyPressed) keyPressed(i);
        });
        keys_[i] = b;
        row->addWidget(b, 1);
    }
}

void FunctionKeyBar::show(const std::array<std::string, 8>& labels, int set) {
    // The button names the other set: set 0 shows Ctl and any other set shows Nor, and a click
    // asks the owner to switch.
    set_->setText(set == 0 ? "C&tl" : "&Nor");
    for (int i = 0; i < 8; ++i) {
        QString text = QString::fromStdString(labels[i]);
        // Doubling & keeps an ampersand in a label visible instead of turning it into a mnemonic,
        // so "A&B" becomes "A&&B".
        text.replace('&', "&&");
        if (keys_[i]->text() != text) keys_[i]->setText(text);
    }
}

} // namespace telvora::shell
