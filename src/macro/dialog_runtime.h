// A running macro dialog as a dialog procedure: fills its controls from the macro's
// variables, copies them back on OK, push and update buttons and list selections, and keeps
// the result DIALOG? reads. Controls are bound by kind and index in template order, so the
// binding never depends on control ids. The window is the one dialog builder's
// (dialogs/ui/built_dialog.h); this procedure knows only DialogItems.
#pragma once
#include "dialogs/dialog_items.h"
#include "macro/compiled_dialog.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace telvora::macro {

class Interpreter;

// Fill flags of UPDATEDLG( (the first fill uses all of them).
enum FillFlag : int {
    FillFileLists = 1,
    FillSText = 2,
    FillSEdit = 4,
    FillEdits = 8,
    FillVTexts = 16,
    FillLists = 32,
    FillDirList = 64,
    FillAll = 255,
};

inline constexpr int kNoResult = 255;
inline constexpr std::size_t kMaxDialogFileBytes = 60000; // a file shown or listed in a dialog

// Splits a list variable at its commas.
std::vector<std::string> splitList(std::string_view list);
// The lines of a file part: each ends at CR, LF or CR LF.
std::vector<std::string> splitLines(std::string_view text);

class MacroDialog : public dialogs::DialogProcedure {
public:
    // The box and binding as the compiled macro holds them; flags and help id from the
    // instruction. Variables are read and written through the interpreter.
    MacroDialog(DialogBox box, DialogBinding binding, int flags, int helpId, Interpreter& in);

    // The template the builder makes the window from: ids 1 (OK) and 2 (Cancel) are kept,
    // every other control gets kFirstId + its index.
    static constexpr int kFirstId = 100;
    dialogs::DialogTemplate windowTemplate() const;
    bool modeless() const { return (flags_ & DialogModeless) != 0; }
    bool centred() const { return (flags_ & DialogCentered) != 0; }
    const DialogBox& box() const { return box_; }

    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;

    // UPDATEDLG(: refill and release the refresh lock.
    void refill(dialogs::DialogItems& items, int fillFlags);
    // DIALOG?: the result, then 255.
    int takeResult();
    // The window was closed by its close button or DESTROYDLG: result 0, nothing copied.
    void closed() { result_ = 0; }
    bool locked() const { return locked_; }
    // ENABLECTL( numbers 0-999: the control numbered as the results number them.
    void enableControl(dialogs::DialogItems& items, int number, bool on);
    // True once a modal dialog has ended (OK, a push button or Cancel).
    bool ended() const { return ended_; }
    // F1 or a help request in the window: called with the dialog's help id.
    std::function<void(int)> onHelp;

private:
    struct Bound {
        DialogKeyword kind;
        int index; // within its kind; for radio buttons the group from 0
        int k;     // radio buttons: place in the group
        int id;    // in the window template
    };
    const Bound* find(int id) const;
    const Bound* findKind(DialogKeyword kind, int index) const;
    void fill(dialogs::DialogItems& items, int flags, bool first);
    void fillList(dialogs::DialogItems& items, int id, const std::vector<std::string>& list,
                  const std::string& selected);
    void fillDirList(dialogs::DialogItems& items);
    void copyBack(dialogs::DialogItems& items);
    void finish(dialogs::DialogItems& items, int result, bool ends);
    std::string fileListPart(const std::string& source) const;
    std::string viewerText(const std::string& request, bool first);
    std::filesystem::path resolve(const std::string& name) const;

    DialogBox box_;
    DialogBinding bind_;
    int flags_;
    int helpId_;
    Interpreter& in_;
    std::vector<Bound> bound_;
    int result_ = kNoResult;
    bool locked_ = false;
    bool ended_ = false;
    std::filesystem::path dir_;   // the directory list's current directory
    std::uint64_t viewerPos_ = 0; // STEXT with a count: where the last read ended
};

} // namespace telvora::macro
