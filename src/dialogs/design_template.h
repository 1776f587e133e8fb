// A design made into a dialog template for the one dialog builder. tvdlged's test mode
// shows a macro's design as a macro gets it; the program's own dialogs are designs kept
// in resources/dialogs (dialogs/dialog_text.h), made into templates here.
#pragma once
#include "dialogs/dialog_design.h"
#include "dialogs/dialog_items.h"

#include <string>

namespace telvora::dialogs {

// Control ids of items without an ID attribute: 1 for a default button, 2 for a cancel
// button, -1 (none) for static texts and group boxes, which never report, else
// kFirstDesignId + the item's index in the list.
inline constexpr int kFirstDesignId = 100;

DialogTemplate designTemplate(const DialogDesign& design, std::string name = "DESIGN");

} // namespace telvora::dialogs
