// A design made into a dialog template for the one dialog builder: the controls a macro
// dialog of that definition shows, at the same places, so tvdlged's test mode shows the
// dialog as a macro gets it.
#pragma once
#include "dialogs/dialog_design.h"
#include "dialogs/dialog_items.h"

namespace telvora::dialogs {

// Control ids: 1 for a default button, 2 for a cancel button, else kFirstDesignId + the
// item's index in the list.
inline constexpr int kFirstDesignId = 100;

DialogTemplate designTemplate(const DialogDesign& design);

} // namespace telvora::dialogs
