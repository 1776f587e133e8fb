// The by-id interface through which a dialog procedure talks to its controls, and the
// procedure interface itself. The Qt dialogs (dialogs/ui/built_dialog.h) implement
// DialogItems; MemoryDialogItems below implements it without any window, so procedures
// are tested in the core.
#pragma once
#include "dialogs/dialog_template.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::dialogs {

// Well-known ids: the OK and Cancel buttons send these when a template gives them.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

enum class Notify {
    Clicked,          // button pressed, check box or radio button toggled
    DoubleClicked,    // list item double-clicked
    SelectionChanged, // list or combo selection moved
    TextChanged,      // edit text changed by the user
    Help,             // F1 while the dialog is active
};

class DialogItems {
public:
    virtual ~DialogItems() = default;
    virtual std::string text(int id) const = 0;
    virtual void setText(int id, std::string_view text) = 0;
    virtual bool checked(int id) const = 0;
    virtual void setChecked(int id, bool on) = 0;
    virtual bool enabled(int id) const = 0;
    virtual void setEnabled(int id, bool on) = 0;
    virtual void setVisible(int id, bool on) = 0;
    virtual std::vector<std::string> listItems(int id) const = 0;
    virtual void setListItems(int id, const std::vector<std::string>& items) = 0;
    virtual int selection(int id) const = 0; // -1 = none
    virtual void setSelection(int id, int index) = 0;
    virtual int focusId() const = 0;
    virtual void setFocus(int id) = 0;
    // Closes the dialog; the result is what the caller of the dialog gets.
    virtual void end(int result) = 0;
};

class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;
    virtual void init(DialogItems&) {}
    virtual void command(DialogItems& items, int id, Notify what) = 0;
};

// DialogItems kept in memory, seeded from a template: for tests and headless use.
class MemoryDialogItems : public DialogItems {
public:
    explicit MemoryDialogItems(const DialogTemplate& t);

    std::string text(int id) const override;
    void setText(int id, std::string_view text) override;
    bool checked(int id) const override;
    void setChecked(int id, bool on) override;
    bool enabled(int id) const override;
    void setEnabled(int id, bool on) override;
    void setVisible(int id, bool on) override;
    bool visible(int id) const;
    std::vector<std::string> listItems(int id) const override;
    void setListItems(int id, const std::vector<std::string>& items) override;
    int selection(int id) const override;
    void setSelection(int id, int index) override;
    int focusId() const override { return focus_; }
    void setFocus(int id) override { focus_ = id; }
    void end(int result) override {
        ended_ = true;
        result_ = result;
    }

    bool ended() const { return ended_; }
    int result() const { return result_; }

private:
    struct Item {
        ControlTemplate tmpl;
        std::string text;
        bool checked = false, enabled = true, visible = true;
        std::vector<std::string> list;
        int selection = -1;
    };
    Item* find(int id);
    const Item* find(int id) const;
    std::map<int, Item> items_;
    int focus_ = -1;
    bool ended_ = false;
    int result_ = 0;
};

} // namespace telvora::dialogs
