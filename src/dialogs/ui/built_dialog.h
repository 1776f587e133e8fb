// The one builder of Qt dialogs: makes the widgets of a DialogTemplate, converts dialog
// units to pixels from the dialog font, and forwards every control event to a
// DialogProcedure by control id. A FRAME whose caption names a registered control class
// (dialogs/ui/custom_control.h) becomes that control. Session, transfer, macro and editor dialogs
// all use it.
#pragma once
#include "dialogs/dialog_items.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QButtonGroup;
class QFont;

namespace telvora::dialogs {

class CustomControl;

// Pixels per dialog unit for a font: x is a quarter of the average width of the 52 Latin
// letters, y an eighth of the font's height, as the classic dialog manager measured its
// base units. Templates laid out in these units keep their proportions at any font.
struct DialogUnits {
    double x = 1.5, y = 1.75;
};
DialogUnits dialogUnits(const QFont& font);

class BuiltDialog : public QDialog, public DialogItems {
    Q_OBJECT
public:
    BuiltDialog(const DialogTemplate& t, DialogProcedure* procedure, QWidget* parent = nullptr);

    // Runs the dialog modally; returns the result given to end().
    int run();

    QWidget* widget(int id) const { return widgets_.value(id); }
    // The widget of the template's control number index (controls without an id too).
    QWidget* control(std::size_t index) const {
        return index < controls_.size() ? controls_[index] : nullptr;
    }
    const DialogTemplate& dialogTemplate() const { return template_; }
    // The window's close button and Escape both go to the procedure as Cancel, which
    // decides whether the dialog ends (a dialog that asks about unsaved changes).
    void setCloseAsksProcedure(bool on) { closeAsks_ = on; }
    void reject() override;

    std::string text(int id) const override;
    void setText(int id, std::string_view text) override;
    bool checked(int id) const override;
    void setChecked(int id, bool on) override;
    bool enabled(int id) const override;
    void setEnabled(int id, bool on) override;
    void setVisible(int id, bool on) override;
    std::vector<std::string> listItems(int id) const override;
    void setListItems(int id, const std::vector<std::string>& items) override;
    int selection(int id) const override;
    void setSelection(int id, int index) override;
    int focusId() const override;
    void setFocus(int id) override;
    void end(int result) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* makeControl(const ControlTemplate& c);
    void linkMnemonics();
    QRect toPixels(const ControlTemplate& c) const;
    void notify(int id, Notify what);

    DialogTemplate template_;
    DialogProcedure* procedure_;
    QHash<int, QWidget*> widgets_;
    QHash<int, CustomControl*> customs_; // the controls made from a class name
    std::vector<QWidget*> controls_;     // in template order
    QButtonGroup* radioGroup_ = nullptr;
    int defaultId_ = -1;
    int result_ = 0;
    bool initialised_ = false;
    bool closeAsks_ = false;
    DialogUnits units_;
};

// Builds the template resources/dialogs/NAME.dlg and runs it modally with the procedure.
// Returns the result given to end(), or -1 when no such template exists. While unattended
// it returns IdCancel at once and says on standard error which dialog was declined.
int runBuiltInDialog(const char* name, DialogProcedure& procedure, QWidget* parent);

// A program run with nobody at the screen (telvora --run-macro): a modal dialog would wait
// for ever, so each is declined as Cancel would.
void setUnattended(bool on);

// Builds the template NAME and shows it modelessly: the call returns at once and the
// dialog lives on beside its parent until end() or its close button finishes it; then it
// deletes itself (QDialog::finished tells the owner). The procedure must outlive it.
// Returns nullptr when no such template exists.
BuiltDialog* openBuiltInDialog(const char* name, DialogProcedure& procedure, QWidget* parent);

} // namespace telvora::dialogs
