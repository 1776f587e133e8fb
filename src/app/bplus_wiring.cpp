#include "app/bplus_wiring.h"

#include "app/terminal_wiring.h"
#include "app/transfer_wiring.h"
#include "session/session_limits.h"
#include "shell/ui/main_window.h"

#include <QMessageBox>

namespace telvora::app {

BplusWiring::BplusWiring(shell::MainWindow& window, TerminalWiring& terminal,
                         TransferWiring& transfers)
    : QObject(&window), window_(window), terminal_(terminal), transfers_(transfers),
      detector_(state_, {[this] { eightBitsNoParity(); },
                         [this](std::span<const std::uint8_t> b) { window_.program().send(b); },
                         [this] { startTransfer(); }}) {
    terminal_.receivePath().addAutoStart(this);
}

BplusWiring::~BplusWiring() {
    terminal_.receivePath().removeAutoStart(this);
}

bool BplusWiring::active() const {
    return session::Protocol(window_.program().session().record) ==
           int(session::TransferProtocol::CisBPlus);
}

std::size_t BplusWiring::quietRun(std::span<const std::uint8_t> bytes) const {
    return active() ? detector_.quietRun(bytes) : bytes.size();
}

terminal::AutoStartVerdict BplusWiring::see(std::uint8_t byte) {
    if (!active()) return {};
    return detector_.see(byte);
}

void BplusWiring::eightBitsNoParity() {
    comm::Line* line = window_.program().line();
    if (!line) return;
    platform::LineSettings s = line->settings();
    s.dataBits = 8;
    s.parity = platform::Parity::None;
    s.stopBits = platform::StopBits::One;
    line->configure(s);
    line->flushOut();
}

// DLE 'B': a B+ transfer takes the stream from the packet's digit on.
void BplusWiring::startTransfer() {
    auto& controller = transfers_.controller();
    if (controller.running()) return;
    auto& program = window_.program();
    const auto& settings = program.settings();
    const std::filesystem::path dir = settings.downloadDir.empty() ? "." : settings.downloadDir;
    answer_.reset();
    previous_ = std::move(parts_);
    parts_.uploads = std::make_unique<transfer::bplus::UploadDirectory>(
        dir, [this](const std::filesystem::path& p) { return confirmUpload(p); });
    parts_.files = std::make_unique<transfer::bplus::DiskHostFiles>(dir, *parts_.uploads);
    parts_.context = std::make_unique<transfer::bplus::Context>(transfer::bplus::Context{
        state_, *parts_.files,
        transfer::bplus::Options{session::BaudIndex(program.session().record)}});
    transfer::TransferRequest req;
    req.protocol = transfer::Protocol::CisBPlus;
    req.direction = transfer::Direction::Receive;
    req.downloadDir = dir;
    req.transferDir = dir;
    req.backup = settings.backup;
    req.bplus = parts_.context.get();
    transfers_.start(req);
}

// Asks without stopping the line: the engine asks again until the user has answered.
std::optional<bool> BplusWiring::confirmUpload(const std::filesystem::path& path) {
    if (answer_ && asked_ == path) {
        const std::optional<bool> a = answer_;
        answer_.reset();
        return a;
    }
    if (asking_) return std::nullopt;
    asked_ = path;
    answer_.reset();
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Telvora"),
        QStringLiteral("The host asks for a file outside the download directory:\n%1\n\nSend it?")
            .arg(QString::fromStdString(path.string())),
        QMessageBox::Yes | QMessageBox::No, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    connect(box, &QMessageBox::finished, this, [this](int r) { answer_ = r == QMessageBox::Yes; });
    asking_ = box;
    box->open();
    return std::nullopt;
}

} // namespace telvora::app
