/*
 * Registers the interpreter built-ins that let a running macro put things in the main window.
 * Dialogs go through the dialog host, menus through a menu model that the menu view mirrors onto
 * the menu bar, and user-window objects through the user-window host. The constructor registers
 * every built-in at once. The end listener then tears down what a macro left: the dialog is
 * destroyed, the menus are cleared and the view resynced, and the user window is cleared.
 * DialogBox is the only built-in that can return Retry or Fault; every other one returns Next.
 */
#include "app/macro_window_wiring.h"

#include "macro/compiled_dialog.h"
#include "macro/dialog_runtime.h"
#include "macro/interpreter.h"
#include "macro/macro_paths.h"
#include "macro/ui/macro_dialog_host.h"
#include "macro/ui/macro_menu_view.h"
#include "macro/ui/user_window_host.h"
#include "session/ui/session_editor_ui.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QMenuBar>

namespace telvora::app {
namespace {

using macro::BuiltinCall;
using macro::Op;
using macro::StepResult;

} // namespace

MacroWindowWiring::MacroWindowWiring(shell::MainWindow& window, macro::Interpreter& interpreter)
    : window_(window), in_(interpreter),
      dialogs_(std::make_unique<macro::MacroDialogHost>(&window)),
      menuView_(std::make_unique<macro::MacroMenuView>(*window.menuBar(), menus_)),
      userWindow_(std::make_unique<macro::UserWindowHost>(window)) {
    // This runs before any built-in is registered, so a decoded dialog can use the session
    // controls.
    session::ui::RegisterSessionControls(); // a macro dialog may name the custom controls
    dialogs_->onHelp = [&window](int helpId) { window.openHelp(helpId); };
    registerDialogs();
    registerMenus();
    registerUserWindow();
    // Tearing down on every macro end keeps a finished macro's dialog, menus and user window from
    // staying on screen.
    in_.addEndListener([this] { macroEnded(); });
}

MacroWindowWiring::~MacroWindowWiring() = default;

void MacroWindowWiring::macroEnded() {
    dialogs_->destroy();
    menus_.clear();
    // Syncing after the clear removes the macro's menus from the menu bar.
    menuView_->sync();
    userWindow_->clear();
}

void MacroWindowWiring::registerDialogs() {
    auto& b = in_.builtins();
    // Template offset and length in the dialog area, binding block offset in the pool, help
    // id, flags: as the compiler wrote them; a macro whose words point outside is refused.
    b.set(Op::DialogBox, [this](BuiltinCall& c) {
        // Returns Retry instead of opening the dialog when ensureAttention reports false.
        if (!in_.ensureAttention()) return StepResult::Retry;
        const auto area = in_.dialogArea();
        const auto pool = in_.constantPool();
        const std::size_t at = c.word(0), length = c.word(1), bindAt = c.word(2);
        // The range check comes before subspan, because subspan past the end is undefined. For
        // example, with a 200-byte area, at 150 and length 60 reach 210, so the result is Fault.
        if (at + length > area.size() || bindAt + macro::kBindingBytes > pool.size())
            return StepResult::Fault;
        auto box = macro::decodeDialogTemplate(area.subspan(at, length));
        auto binding = macro::decodeBinding(pool.subspan(bindAt, macro::kBindingBytes));
        // A template or binding that fails to decode also faults, so nothing is opened.
        if (!box || !binding) return StepResult::Fault;
        dialogs_->open(std::make_unique<macro::MacroDialog>(std::move(*box), *binding, c.word(4),
                                                            c.word(3), in_));
        return StepResult::Next;
    });
    b.set(Op::DialogQ, [this](BuiltinCall& c) {
        c.setResult(dialogs_->takeResult());
        return StepResult::Next;
    });
    b.set(Op::UpdateDlg, [this](BuiltinCall& c) {
        dialogs_->refill(c.intArg(0));
        return StepResult::Next;
    });
    b.set(Op::DestroyDlg, [this](BuiltinCall&) {
        dialogs_->destroy();
        return StepResult::Next;
    });
    b.set(Op::EnableCtl, [this](BuiltinCall& c) {
        const int n = c.intArg(0);
        const bool on = c.intArg(1) != 0;
        // Numbers from 1000 up to 1000 + kToggleCount address the main window's toggles. For
        // example, 1003 sets toggle 3's disabled flag to the opposite of on, then stateChanged
        // updates the window. Numbers 0..999 are dialog control ids; any other number is ignored.
        if (n >= 1000 && n < 1000 + shell::kToggleCount) {
            window_.program().toggles()[shell::Toggle(n - 1000)].disabled = !on;
            window_.stateChanged();
        } else if (n >= 0 && n < 1000) {
            dialogs_->enableControl(n, on);
        }
        return StepResult::Next;
    });
}

void MacroWindowWiring::registerMenus() {
    auto& b = in_.builtins();
    // Each built-in that changes the menu model resyncs the view right away, so the menu bar
    // always matches the model.
    auto redraw = [this] { menuView_->sync(); };
    b.set(Op::AddBar, [this, redraw](BuiltinCall& c) {
        c.setResult(menus_.addBar());
        redraw();
        return StepResult::Next;
    });
    b.set(Op::AddMenu, [this, redraw](BuiltinCall& c) {
        c.setResult(menus_.addMenu(c.intArg(0), std::string(c.stringArg(1))));
        redraw();
        return StepResult::Next;
    });
    b.set(Op::AddCommand, [this, redraw](BuiltinCall& c) {
        menus_.addCommand(c.intArg(0), c.intArg(1), std::string(c.stringArg(2)));
        redraw();
        return StepResult::Next;
    });
    b.set(Op::EnableMenu, [this, redraw](BuiltinCall& c) {
        const int menu = c.intArg(0), value = c.intArg(1), state = c.intArg(2);
        // kOwnBar addresses the program's own actions by id: state 0 enables one, any other state
        // disables it, and an id with no action is ignored. Other menus go through the macro's
        // model.
        if (menu == macro::kOwnBar) {
            if (QAction* a = window_.action(value)) a->setEnabled(state == 0);
        } else {
            menus_.enableCommand(value, state);
            redraw();
        }
        return StepResult::Next;
    });
    b.set(Op::ShowBar, [this, redraw](BuiltinCall& c) {
        menus_.showBar(c.intArg(0));
        redraw();
        return StepResult::Next;
    });
    b.set(Op::MenuBarQ, [this](BuiltinCall& c) {
        c.setResult(menus_.currentBar());
        return StepResult::Next;
    });
    b.set(Op::MenuQ, [this](BuiltinCall& c) {
        c.setResult(menus_.takeChosen());
        return StepResult::Next;
    });
}

void MacroWindowWiring::registerUserWindow() {
    auto& b = in_.builtins();
    auto& u = *userWindow_;
    b.set(Op::UserWindow, [this, &u](BuiltinCall& c) {
        u.show(c.intArg(0), c.intArg(1), c.intArg(2), std::uint32_t(c.intArg(3)));
        return StepResult::Next;
    });
    b.set(Op::BitBkg, [&u](BuiltinCall& c) {
        // The host's success is returned to the macro as 1, failure as 0.
        c.setResult(u.bitmapBackground(c.intArg(0), c.intArg(1), c.intArg(2),
                                       macro::typedPath(c.stringArg(3)))
                        ? 1
                        : 0);
        return StepResult::Next;
    });
    b.set(Op::MetaBkg, [&u](BuiltinCall& c) {
        c.setResult(u.metafileBackground(c.intArg(0), c.intArg(1), c.intArg(2),
                                         macro::typedPath(c.stringArg(3)))
                        ? 1
                        : 0);
        return StepResult::Next;
    });
    b.set(Op::Bitmap, [&u](BuiltinCall& c) {
        u.addBitmap(c.intArg(0), c.intArg(1), c.intArg(2), std::string(c.stringArg(3)),
                    macro::typedPath(c.stringArg(4)));
        return StepResult::Next;
    });
    b.set(Op::Button, [&u](BuiltinCall& c) {
        u.addButton(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3),
                    std::string(c.stringArg(4)));
        return StepResult::Next;
    });
    // Metafile and MetaFixed share one handler that differs only in the final flag.
    for (Op op : {Op::Metafile, Op::MetaFixed})
        b.set(op, [&u, op](BuiltinCall& c) {
            u.addMetafile(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3),
                          macro::typedPath(c.stringArg(4)), op == Op::MetaFixed);
            return StepResult::Next;
        });
    b.set(Op::Hotspot, [&u](BuiltinCall& c) {
        u.addHotspot(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3), c.intArg(4));
        return StepResult::Next;
    });
    b.set(Op::DelObject, [&u](BuiltinCall& c) {
        u.remove(c.intArg(0), c.intArg(1), c.intArg(2));
        return StepResult::Next;
    });
    b.set(Op::ObjectQ, [&u](BuiltinCall& c) {
        c.setResult(u.model().takeClicked());
        return StepResult::Next;
    });
    // TEXTAREA is accepted and does nothing.
    b.set(Op::TextArea, [](BuiltinCall&) { return StepResult::Next; });
    // SHOW(: the user window's buttons first, then the main window.
    b.set(Op::Show, [this, &u](BuiltinCall& c) {
        u.widget().showButtons();
        // 1 maximizes, 2 minimizes, 3 restores, 4 shows and 5 hides the main window. Values above
        // 5 only repaint the user window, and 0 or negative values do nothing beyond showing the
        // buttons.
        switch (c.intArg(0)) {
        case 1: window_.showMaximized(); break;
        case 2: window_.showMinimized(); break;
        case 3: window_.showNormal(); break;
        case 4: window_.show(); break;
        case 5: window_.hide(); break;
        default:
            if (c.intArg(0) > 5) u.widget().update();
            break;
        }
        return StepResult::Next;
    });
}

} // namespace telvora::app
