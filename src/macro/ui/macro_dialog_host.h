// The open macro dialog's window: built by the one dialog builder, shown without a nested
// event loop (a modal one blocks input to the main window but not the macro's tick), placed
// over the main window, and kept as the procedure's items until it closes.
#pragma once
#include "dialogs/ui/built_dialog.h"
#include "macro/dialog_runtime.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace telvora::macro {

// Carried (true) by the windows of the macro's own dialogs, which DISABLE( leaves usable.
inline constexpr const char* kMacroDialogProperty = "telvoraMacroDialog";

class MacroDialogHost {
public:
    explicit MacroDialogHost(QWidget* owner) : owner_(owner) {}
    ~MacroDialogHost();

    // Shows the dialog; one that is still open closes first (one macro dialog at a time).
    void open(std::unique_ptr<MacroDialog> dialog);
    // DESTROYDLG and the end of the macro: the window goes, the result is 0.
    void destroy();
    // DIALOG?: the result, then 255; 255 when no dialog was shown.
    int takeResult();
    void refill(int fillFlags);
    void enableControl(int number, bool on);
    dialogs::BuiltDialog* window() const { return window_.data(); }
    MacroDialog* dialog() const { return dialog_.get(); }
    // Opens the help at a dialog's help id when its window asks for help.
    std::function<void(int)> onHelp;

private:
    void closeWindow();

    QWidget* owner_;
    // Shared with a window on its way out, which may still reach its procedure until
    // it is deleted.
    std::shared_ptr<MacroDialog> dialog_;
    QPointer<dialogs::BuiltDialog> window_;
};

} // namespace telvora::macro
