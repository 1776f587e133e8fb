// The transfer progress window (template XFFILEL): a modeless dialog that shows what the
// transfer session reports and whose Cancel asks the session to cancel.
#pragma once
#include "transfer/transfer_dialogs.h"
#include "transfer/transfer_session.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace telvora::dialogs {
class BuiltDialog;
}

namespace telvora::transfer::ui {

class PercentBar;

class ProgressWindow : public ProgressView {
public:
    // onCancel runs when the user presses Cancel (normally TransferSession::cancel).
    ProgressWindow(QWidget* parent, std::function<void()> onCancel);
    ~ProgressWindow() override;

    void open(const ProgressSnapshot& s) override;
    void update(const ProgressSnapshot& s) override;
    void close() override;

    // The window while it is open (for placement and screenshots), or nullptr.
    dialogs::BuiltDialog* window() const { return dialog_.get(); }
    PercentBar* bar() const { return bar_; }

private:
    QWidget* parent_;
    ProgressProc procedure_;
    std::unique_ptr<dialogs::BuiltDialog> dialog_;
    PercentBar* bar_ = nullptr;
};

} // namespace telvora::transfer::ui
