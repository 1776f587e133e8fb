// Modeless line monitor dialog.
#include "comm/ui/monitor_window.h"

namespace telvora::comm {

dialogs::BuiltDialog* OpenMonitorDialog(MonitorProcedure& procedure, QWidget* parent) {
    auto* d = new dialogs::BuiltDialog(*dialogs::builtInDialog("MONITOR"), &procedure, parent);
    // The dialog frees itself on close, so the returned raw pointer must not be used after that
    // without a guard.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setModal(false);
    d->show();
    return d;
}

} // namespace telvora::comm
