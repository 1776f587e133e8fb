// The three strips along the bottom of the main window: the command bar with the six
// toggles, the status bar (message field and connect clock) and the function-key bar.
// They show what the program object says and report clicks; they decide nothing.
#pragma once
#include "base/toggles.h"

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QPushButton;

namespace telvora::shell {

class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);
    // Brings the buttons up to date with the toggles and the names shown in the wide form.
    void show(const base::Toggles& t, const std::string& captureFile, const std::string& macroName);
    QCheckBox* button(base::Toggle t) const { return buttons_[static_cast<int>(t)]; }

    std::function<void(base::Toggle)> pressed;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relabel();
    std::array<QCheckBox*, base::kToggleCount> buttons_{};
    std::string captureFile_, macroName_;
};

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    void setMessage(const QString& text) { message_->setText(text); }
    void setClock(const QString& text) { clock_->setText(text); }
    QString message() const { return message_->text(); }
    QString clock() const { return clock_->text(); }

private:
    QLabel* message_;
    QLabel* clock_;
};

class FunctionKeyBar : public QWidget {
    Q_OBJECT
public:
    explicit FunctionKeyBar(QWidget* parent = nullptr);
    // Labels of F2..F9 in the set shown (0 plain, 1 Ctrl).
    void show(const std::array<std::string, 8>& labels, int set);
    QPushButton* key(int i) const { return keys_[i]; }
    QPushButton* setButton() const { return set_; }

    std::function<void(int key)> keyPressed; // 0..7 = F2..F9 of the set shown
    std::function<void()> setPressed;

private:
    QPushButton* set_;
    std::array<QPushButton*, 8> keys_{};
};

} // namespace telvora::shell
