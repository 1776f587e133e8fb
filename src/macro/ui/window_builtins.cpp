/*
 * Registers the interpreter's handlers for macro dialogs, menus and the user window. Each handler
 * reads its arguments from the call, acts on one of the owned hosts, sets a result if it has one
 * and returns the next step. The menus model is declared before its view, so the view is given a
 * model that is already constructed. An end listener removes dialogs, menus and user-window
 * contents when the macro finishes. The handlers capture this or the user-window host by
 * reference, so they are valid only while this object lives.
 */
#include "macro/ui/window_builtins.h"

#include "macro/compiled_dialog.h"
#include "macro/dialog_runtime.h"
#include "macro/interpreter.h"
#include "macro/macro_paths.h"
#include "macro/program_builtins.h"
#include "macro/ui/macro_dialog_host.h"
#include "macro/ui/macro_menu_view.h"
#include "macro/ui/user_window_host.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace telvora::macro {

WindowBuiltins::WindowBuiltins(QMainWindow& window, Interpreter& interpreter,
                               std::function<QAction*(int)> commandAction,
                               std::function<void(int)> openHelp)
    : window_(window), in_(interpreter), commandAction_(std::move(commandAction)),
      dialogs_(std::make_unique<MacroDialogHost>(&window)),
      menuView_(std::make_unique<MacroMenuView>(*window.menuBar(), menus_)),
      userWindow_(std::make_unique<UserWindowHost>(window)) {
    dialogs_->onHelp = std::move(openHelp);
    registerDialogs();
    registerMenus();
    registerUserWindow();
    // At every macro end, dialogs, menus and the user window are reset together.
    in_.addEndListener([this] { macroEnded(); });
}

WindowBuiltins::~WindowBuiltins() = default;

void WindowBuiltins::macroEnded() {
    dialogs_->destroy();
    menus_.clear();
    // The view is synced after clearing so the menu bar drops the macro's menus.
    menuView_->sync();
    userWindow_->clear();
}

void WindowBuiltins::registerDialogs() {
    auto& b = in_.builtins();
    // Template offset and length in the dialog area, binding block offset in the pool, help
    // id, flags: as the compiler wrote them; a macro whose words point outside is refused.
    b.set(Op::DialogBox, [this](BuiltinCall& c) {
        // While ensureAttention fails, nothing is opened and the call reports Retry.
        if (!in_.ensureAttention()) return StepResult::Retry;
        const auto area = in_.dialogArea();
        const auto pool = in_.constantPool();
        const std::size_t at = c.word(0), length = c.word(1), bindAt = c.word(2);
        // For example, with at 100 and length 40 the dialog area must hold at least 140 bytes. The
        // binding block must fit whole inside the pool as well.
        if (at + length > area.size() || bindAt + kBindingBytes > pool.size())
            return StepResult::Fault;
        auto box = decodeDialogTemplate(area.subspan(at, length));
        auto binding = decodeBinding(pool.subspan(bindAt, kBindingBytes));
        if (!box || !binding) return StepResult::Fault;
        dialogs_->open(
            std::make_unique<MacroDialog>(std::move(*box), *binding, c.word(4), c.word(3), in_));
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
        // Ids from 1000 up to 1000 + kToggleCount − 1 select program toggles (1003 is toggle 3).
        // Ids 0–999 are dialog controls, and any other value does nothing.
        if (n >= 1000 && n < 1000 + base::kToggleCount) {
            // With no program loaded, a toggle request is ignored.
            if (MacroProgram* p = in_.program().program())
                p->enableToggle(base::Toggle(n - 1000), on);
        } else if (n >= 0 && n < 1000) {
            dialogs_->enableControl(n, on);
        }
        return StepResult::Next;
    });
}

void WindowBuiltins::registerMenus() {
    auto& b = in_.builtins();
    // Every menu change is followed by a redraw, so the bar always shows the current model.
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
        if (menu == kOwnBar) {
            // On the main window's own bar, value is a command id; state 0 enables it and any
            // other state disables it. No redraw follows because the macro menus are unchanged.
            if (QAction* a = commandAction_ ? commandAction_(value) : nullptr)
                a->setEnabled(state == 0);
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

void WindowBuiltins::registerUserWindow() {
    auto& b = in_.builtins();
    auto& u = *userWindow_;
    b.set(Op::UserWindow, [this, &u](BuiltinCall& c) {
        u.show(c.intArg(0), c.intArg(1), c.intArg(2), std::uint32_t(c.intArg(3)));
        return StepResult::Next;
    });
    // One lambda serves both ops. The op is captured by value to choose the loader.
    for (Op op : {Op::BitBkg, Op::MetaBkg})
        b.set(op, [&u, op](BuiltinCall& c) {
            const int halign = c.intArg(0), valign = c.intArg(1), scale = c.intArg(2);
            const auto path = typedPath(c.stringArg(3));
            const bool shown = op == Op::BitBkg ? u.bitmapBackground(halign, valign, scale, path)
                                                : u.metafileBackground(halign, valign, scale, path);
            // The macro receives 1 when the picture loaded and 0 otherwise.
            c.setResult(shown ? 1 : 0);
            return StepResult::Next;
        });
    b.set(Op::Bitmap, [&u](BuiltinCall& c) {
        u.addBitmap(c.intArg(0), c.intArg(1), c.intArg(2), std::string(c.stringArg(3)),
                    typedPath(c.stringArg(4)));
        return StepResult::Next;
    });
    b.set(Op::Button, [&u](BuiltinCall& c) {
        u.addButton(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3),
                    std::string(c.stringArg(4)));
        return StepResult::Next;
    });
    for (Op op : {Op::Metafile, Op::MetaFixed})
        b.set(op, [&u, op](BuiltinCall& c) {
            u.addMetafile(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3),
                          typedPath(c.stringArg(4)), op == Op::MetaFixed);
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
        // Reading the click clears it, so each click is returned once.
        c.setResult(u.model().takeClicked());
        return StepResult::Next;
    });
    // Accepted and ignored.
    b.set(Op::TextArea, [](BuiltinCall&) { return StepResult::Next; });
    // SHOW(: the user window's buttons first, then the main window.
    b.set(Op::Show, [this, &u](BuiltinCall& c) {
        // Buttons are made visible before the window state changes, whatever the argument.
        u.widget().showButtons();
        switch (c.intArg(0)) {
        case 1: window_.showMaximized(); break;
        case 2: window_.showMinimized(); break;
        case 3: window_.showNormal(); break;
        case 4: window_.show(); break;
        case 5: window_.hide(); break;
        default:
            // Values above 5 only repaint the user window. Zero and negative values do nothing
            // more.
            if (c.intArg(0) > 5) u.widget().update();
            break;
        }
        return StepResult::Next;
    });
}

} // namespace telvora::macro
