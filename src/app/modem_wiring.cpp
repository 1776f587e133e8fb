#include "app/modem_wiring.h"

#include "dialogs/ui/built_dialog.h"
#include "shell/program.h"
#include "shell/ui/main_window.h"

#include <QTimer>

namespace telvora::app {

ModemWiring::ModemWiring(shell::MainWindow& window)
    : QObject(&window), window_(window), session_(window.program()) {
    // The directory opens once the start sequence has returned.
    session_.phoneSessionBegun.add(
        [this] { QTimer::singleShot(0, this, [this] { openPhoneDialog(); }); });
    session_.phoneIdleAgain.add([this] {
        if (phoneDialog_ && phoneProc_) phoneProc_->idle(*phoneDialog_);
    });
    stoppedId_ = window.program().sessionStopped.add([this] { closePhoneDialog(); });
}

ModemWiring::~ModemWiring() {
    window_.program().sessionStopped.remove(stoppedId_);
    // The directory uses the procedure this object owns: it goes first.
    delete phoneDialog_.data();
}

dialogs::BuiltDialog* ModemWiring::phoneDialog() const {
    return phoneDialog_;
}

void ModemWiring::openPhoneDialog() {
    if (!session_.dialer() || !window_.program().modemSession() || phoneDialog_) return;
    comm::PhoneCallDialog::Actions a;
    a.idle = [this] { return session_.readyToDial(); };
    a.dial = [this](const std::string& number) { session_.dialPhone(number); };
    a.release = [this] { session_.releaseCall(); };
    a.exit = [this] { session_.exitPhone(); };
    phoneProc_ =
        std::make_unique<comm::PhoneCallDialog>(window_.program().session().phoneEntries, a);
    phoneDialog_ = dialogs::openBuiltInDialog("PHONECALL", *phoneProc_, &window_);
    // The modem may have finished its start-up before the directory came up.
    if (phoneDialog_ && session_.readyToDial()) phoneProc_->idle(*phoneDialog_);
}

void ModemWiring::closePhoneDialog() {
    if (phoneDialog_) phoneDialog_->end(0);
    phoneDialog_ = nullptr;
}

} // namespace telvora::app
