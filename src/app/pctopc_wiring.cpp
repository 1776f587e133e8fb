#include "app/pctopc_wiring.h"

#include "base/host.h"
#include "base/string_table.h"
#include "pctopc/link.h"
#include "pctopc/results.h"
#include "pctopc/ui/file_manager_window.h"
#include "platform/exec_port.h"
#include "session/session_limits.h"
#include "shell/ui/main_window.h"
#include "transfer/serial_link.h"

#include <QDir>
#include <QTimer>

namespace telvora::app {

namespace {
constexpr int kConnectingToHost = 4064;
constexpr int kConnectedToHost = 4060;
constexpr int kLogonAttempts = 3;
} // namespace

PcToPcWiring::PcToPcWiring(shell::MainWindow& window) : QObject(&window), window_(window) {
    auto& program = window.program();
    program.sessionStarted.add([this] {
        // After the start sequence has finished with the line; a modem's call first has
        // to be made, and the modem's connect starts the link then.
        if (session::SessionTypeOf(window_.program().session().record) == kSessionType) {
            starting_ = true;
            QTimer::singleShot(0, this, [this] {
                if (!window_.program().modemSession()) start();
            });
        }
    });
    program.sessionStopped.add([this] {
        if (running()) { // the line is gone (carrier lost, or stopped): nothing more is sent
            link_->interrupt(pctopc::Interrupt::CarrierLost);
            end(false);
        } else if (starting_) { // the call was never made: a macro waiting for the link goes on
            starting_ = false;
            if (onLinkStep) onLinkStep();
        }
    });
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!link_) return;
        link_->tick();
        afterStep();
    });
}

PcToPcWiring::~PcToPcWiring() {
    if (running()) end(false);
}

void PcToPcWiring::start() {
    auto& program = window_.program();
    starting_ = false;
    if (running() || !program.line() || !program.claimLine(this)) {
        if (onLinkStep) onLinkStep(); // a macro waiting for the link learns there is none
        return;
    }
    const auto& record = program.session().record;
    program.status(kConnectingToHost);
    if (auto* exec = dynamic_cast<platform::ExecPort*>(&program.line()->device()))
        exec->makeTerminalRaw();
    line_ = std::make_unique<transfer::SerialLink>(*program.line());
    pctopc::LinkOptions opts;
    opts.baudIndex = session::BaudIndex(record);
    opts.modem = !record.connectLocal;
    link_ = std::make_unique<pctopc::HostaroLink>(*line_, opts);
    loggingOn_ = true;
    inMacroMode_ = macroMode && macroMode();
    logonAttempts_ = 1;
    link_->logon(session::TextOf(record.logonPassword));
    timer_->start(55);
    afterStep();
}

// A host started by the line itself ("exec:", ssh) may not be listening yet when the
// first logon goes out (its terminal may even echo it): an unanswered logon is tried
// again a little later before the link gives up.
bool PcToPcWiring::retryLogon() {
    const int r = link_->result();
    if ((r != pctopc::kTimedOut && r != pctopc::kNoAcknowledge) || logonAttempts_ >= kLogonAttempts)
        return false;
    ++logonAttempts_;
    loggingOn_ = true;
    QTimer::singleShot(300, this, [this] {
        if (!link_) return;
        link_->logon(session::TextOf(window_.program().session().record.logonPassword));
        afterStep();
    });
    return true;
}

std::size_t PcToPcWiring::take(std::span<const std::uint8_t> bytes) {
    if (!link_) return bytes.size();
    link_->feed(bytes);
    afterStep();
    return bytes.size();
}

void PcToPcWiring::lineWritable() {
    if (link_) afterStep();
}

bool PcToPcWiring::wantsWrite() const {
    return link_ && link_->outputPending();
}

// After every step of the link: send what is due, let the file manager go on, and see
// whether the logon has ended.
void PcToPcWiring::afterStep() {
    link_->pump();
    if (loggingOn_ && link_->phase() == pctopc::HostaroLink::Phase::Done) {
        loggingOn_ = false;
        if (link_->result() != pctopc::kOk && retryLogon()) return;
        if (link_->result() != pctopc::kOk) {
            // A wrong password is reported without the password itself.
            const int id = link_->result() == pctopc::kPasswordIncorrect
                               ? pctopc::kPasswordIncorrect
                               : pctopc::kTimedOut;
            window_.program().host().messageBox(base::BoxKind::Ok, id,
                                                base::lineBreaks(pctopc::resultText(id)));
            return end(true);
        }
        return loggedOn();
    }
    if (manager_) {
        manager_->model().service();
        link_->pump();
        manager_->updateProgress();
    }
    if (onLinkStep) onLinkStep();
    if (link_) link_->pump();
    window_.program().lineWantsChanged();
}

void PcToPcWiring::loggedOn() {
    window_.program().status(kConnectedToHost);
    if (inMacroMode_) { // the link stays for the macro until the session ends
        if (onLinkStep) onLinkStep();
        return;
    }
    const QString downloads = QString::fromStdString(window_.program().settings().downloadDir);
    const std::string localDir =
        (downloads.isEmpty() ? QDir::currentPath() : downloads).toStdString();
    manager_ = new pctopc::ui::FileManagerWindow(*link_, localDir, &window_);
    manager_->setAttribute(Qt::WA_DeleteOnClose);
    connect(manager_, &QDialog::finished, this, [this] { end(true); });
    manager_->open();
    manager_->start();
}

void PcToPcWiring::end(bool closeLine) {
    timer_->stop();
    if (manager_) {
        manager_->disconnect(this);
        manager_->close();
    }
    auto& program = window_.program();
    if (program.lineClaimed()) program.releaseLine(this);
    // The window may still be on the stack: the link goes once everything has returned.
    QTimer::singleShot(0, this,
                       [this, link = std::shared_ptr<pctopc::HostaroLink>(std::move(link_)),
                        line = std::shared_ptr<transfer::SerialLink>(std::move(line_))] {});
    loggingOn_ = false;
    inMacroMode_ = false;
    if (closeLine && program.line()) program.disconnect();
    if (onLinkStep) onLinkStep();
}

pctopc::HostaroLink* PcToPcWiring::macroLink() const {
    if (!link_ || !inMacroMode_ || loggingOn_) return nullptr;
    const int s = window_.program().activity().state;
    using namespace shell::state;
    if (s == HangUp1 || s == HangUp2 || s == HangUp3 || s == CarrierCheck) return nullptr;
    return link_.get();
}

} // namespace telvora::app
