// Controls the builder makes from a class name: a FRAME whose caption names a registered
// class becomes that control. The builder stays free of what the controls edit (session
// filters, palettes); whoever owns a class registers it once at start-up, and macro
// dialogs and the dialog editor get it from the same table.
#pragma once
#include "dialogs/dialog_items.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace telvora::dialogs {

// What a custom control offers the dialog procedure through DialogItems. Its widget is
// owned by the dialog like any other control.
class CustomControl {
public:
    virtual ~CustomControl() = default;
    virtual QWidget* widget() = 0;
    virtual std::string text() const { return {}; }
    virtual void setText(std::string_view) {}
    virtual std::vector<std::string> listItems() const { return {}; }
    virtual void setListItems(const std::vector<std::string>&) {}
    virtual int selection() const { return -1; }
    virtual void setSelection(int) {}

    // Set by the builder: the control reports the user's changes through it.
    std::function<void(Notify)> notify;

protected:
    void tell(Notify what) {
        if (notify) notify(what);
    }
};

using ControlFactory = std::function<CustomControl*(QWidget* parent, const ControlTemplate&)>;

// Registering a name again replaces its factory.
void registerControlClass(const std::string& name, ControlFactory factory);
// A new control of the class named (case-insensitive), or nullptr for an unknown name.
CustomControl* makeCustomControl(std::string_view name, QWidget* parent, const ControlTemplate& t);

} // namespace telvora::dialogs
