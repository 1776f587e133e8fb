// The line monitor as a modeless Qt dialog built from its template ("MONITOR"). The
// caller keeps the dialog and feeds the procedure (comm/monitor_dialog.h) with the dialog
// as its DialogItems.
#pragma once
#include "comm/monitor_dialog.h"
#include "dialogs/ui/built_dialog.h"

namespace telvora::comm {

// Shows the monitor (not modal); the dialog deletes itself when closed.
dialogs::BuiltDialog* OpenMonitorDialog(MonitorProcedure& procedure, QWidget* parent);

} // namespace telvora::comm
