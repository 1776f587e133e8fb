/*
 * Implements the facade's requests by forwarding them to Program and then, where the window must
 * redraw, calling host().stateChanged(). Directories fall back to "." when unset or empty. Session
 * opens go through Program::openSession or applySession. Transfers are built from the session's
 * protocol and the program settings. The held stream claims and releases the line through Program.
 * Settings by number pass through the wide_ mirror: wideSettings() refreshes it from
 * ProgramSettings before each read or write, and wideSettingsChanged() copies it back after a
 * successful write.
 */
#include "shell/program_facade.h"

#include "base/host.h"
#include "comm/port_config.h"
#include "macro/session_index.h"
#include "platform/dos_names.h"
#include "session/current_session.h"
#include "session/session_limits.h"
#include "transfer/protocol.h"
#include "transfer/transfer_controller.h"

#include <algorithm>

namespace telvora::shell {
namespace {

// An unset directory and one stored as an empty string both come out as ".".
std::string orDot(const std::string& dir) {
    return dir.empty() ? std::string(".") : dir;
}

} // namespace

std::string ProgramFacade::sessionDirectory() const {
    // tfsDir is optional: unset gives "." through value_or, and set but empty gives "." through
    // orDot.
    return orDot(program_.settings().tfsDir.value_or("."));
}

std::string ProgramFacade::downloadDirectory() const {
    return orDot(program_.settings().downloadDir);
}

std::string ProgramFacade::macroDirectory() const {
    return orDot(program_.settings().macroDir);
}

// --- sessions ---

void ProgramFacade::newSession() {
    session::CurrentSession fresh;
    // The record is reset before the directory is filled in, so the directory survives the reset.
    // applySession neither starts the session nor runs its macro.
    fresh.reset();
    fresh.directory = sessionDirectory();
    program_.applySession(fresh);
}

int ProgramFacade::openSessionByName(std::string_view name, std::string_view password, int mode,
                                     base::Host* asker) {
    // Works on a copy of the current session, so a refusal leaves the current session untouched.
    session::CurrentSession opened = program_.session();
    session::OpenByNameContext context;
    context.sessionDirectory = sessionDirectory();
    context.sessionStarted = toggleOn(base::Toggle::Start);
    context.host = asker;
    const int result = session::OpenSessionByName(opened, name, password, context);
    // Any refusal code returns here, before the program is changed.
    if (result != session::kOpened) return result;
    // A running macro is not replaced by the session's own: the program does not press
    // Macro while one runs.
    program_.openSession(opened, session::StartAsConfigured(mode), session::Unattended(mode));
    return result;
}

bool ProgramFacade::openSessionFile(std::string_view name) {
    const auto found = platform::findInDirectory(sessionDirectory(), std::string(name));
    if (!found) return false;
    session::CurrentSession opened;
    opened.reset();
    // Starts from a reset record. openSession below passes startAsConfigured true, so the session
    // starts and runs its macro as it asks.
    if (!session::OpenSessionAtStartUp(opened, *found, sessionDirectory(), nullptr)) return false;
    program_.openSession(opened, true);
    return true;
}

bool ProgramFacade::saveSessionAs(std::string_view name, base::Host* asker) {
    return session::SaveCurrentSessionAs(program_.session(), name, sessionDirectory(), asker);
}

void ProgramFacade::reapplySession() {
    // The line is reconfigured only when one is open, and before sessionChanged fires, so
    // listeners already see the new line settings.
    if (auto* line = program_.line())
        line->configure(comm::LineSettingsFor(program_.session().record));
    program_.sessionChanged();
    program_.host().stateChanged();
}

// --- toggles ---

void ProgramFacade::pressToggle(base::Toggle t) {
    // Start uses the window's pressStart when one is wired, so it behaves as the menu does.
    if (t == base::Toggle::Start && program_.pressStart)
        program_.pressStart();
    else
        program_.pressToggle(t);
    program_.host().stateChanged();
}

void ProgramFacade::enableToggle(base::Toggle t, bool on) {
    // The flag is stored inverted: enabling clears disabled.
    program_.toggles()[t].disabled = !on;
    program_.host().stateChanged();
}

// --- transfers ---

bool ProgramFacade::startTransfer(bool send, std::string_view directory,
                                  std::vector<std::string> names, bool show) {
    // With no controller wired, no transfer can start.
    if (!transfers_) return false;
    const ProgramSettings& s = program_.settings();
    transfer::TransferRequest r;
    // A protocol index that protocolFromIndex does not map falls back to ZModem.
    r.protocol = transfer::protocolFromIndex(session::Protocol(program_.session().record))
                     .value_or(transfer::Protocol::ZModem);
    r.direction = send ? transfer::Direction::Send : transfer::Direction::Receive;
    r.downloadDir = downloadDirectory();
    // An empty directory means the download directory.
    r.transferDir = directory.empty() ? r.downloadDir : std::filesystem::path(directory);
    r.names = std::move(names);
    r.backup = s.backup;
    r.showProgress = show;
    return transfers_->start(r);
}

bool ProgramFacade::sendFiles(std::string_view directory, std::vector<std::string> names,
                              bool show) {
    // Sending needs at least one name. Receiving accepts an empty list, since batch names come
    // from the sender.
    return !names.empty() && startTransfer(true, directory, std::move(names), show);
}

bool ProgramFacade::receiveFiles(std::string_view directory, std::vector<std::string> names,
                                 bool show) {
    return startTransfer(false, directory, std::move(names), show);
}

bool ProgramFacade::transferRunning() const {
    return transfers_ && transfers_->running();
}

int ProgramFacade::transferResult() const {
    return transfers_ ? transfers_->resultCode() : 0;
}

std::string ProgramFacade::statusText(std::string_view macroName) const {
    base::StatusInputs in;
    // The session name appears only while the Start toggle is enabled.
    if (toggleEnabled(base::Toggle::Start)) in.sessionName = program_.session().fileName;
    in.macroName = macroName;
    in.started = toggleOn(base::Toggle::Start);
    in.capture = toggleOn(base::Toggle::Capture);
    in.printer = toggleOn(base::Toggle::Printer);
    in.transfer = transferRunning();
    return base::statusText(in);
}

// --- the held stream ---

std::size_t HeldStream::take(std::span<const std::uint8_t> bytes) {
    // Room is the capacity minus what is held, clamped at zero. Example: with 4000 bytes held and
    // 200 offered, 96 are taken and the return of 96 tells the caller the rest is left.
    const std::size_t n = std::min(bytes.size(), kCapacity - std::min(kCapacity, bytes_.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    return n;
}

ProgramFacade::~ProgramFacade() {
    // Releases the claim so Program is not left pointing at held_ after this object is destroyed.
    if (holding_) program_.releaseLine(&held_);
}

void ProgramFacade::holdReceived(bool on) {
    if (on == holding_) return;
    if (on) {
        // holding_ follows the claim's result, so a refused claim leaves the stream unheld.
        holding_ = program_.claimLine(&held_);
        return;
    }
    holding_ = false;
    // The deque is not contiguous, so the unread bytes are copied into a vector to pass as a span.
    // Releasing them returns them to the terminal in order.
    std::vector<std::uint8_t> rest(held_.bytes_.begin(), held_.bytes_.end());
    held_.bytes_.clear();
    program_.releaseLine(&held_, rest);
}

std::string ProgramFacade::readHeld(std::size_t max) {
    if (!holding_ && held_.bytes_.empty()) return {};
    // The line is read only when nothing is held, so bytes already waiting are returned first.
    if (held_.bytes_.empty()) program_.serviceLine(); // what the line has now
    const bool wasFull = !held_.acceptsBytes();
    const std::size_t n = std::min(max, held_.bytes_.size());
    std::string out(held_.bytes_.begin(), held_.bytes_.begin() + std::ptrdiff_t(n));
    held_.bytes_.erase(held_.bytes_.begin(), held_.bytes_.begin() + std::ptrdiff_t(n));
    // While full, the line was not read. Once room is freed, the window is told to watch the
    // descriptor again.
    if (wasFull && n) program_.lineWantsChanged();
    return out;
}

void ProgramFacade::flushLine() {
    if (auto* line = program_.line()) {
        line->flushIn();
        line->flushOut();
    }
    // Held bytes are dropped even when no line is open.
    held_.bytes_.clear();
}

// --- settings by number ---

macro::ProgramWideSettings& ProgramFacade::wideSettings() {
    const ProgramSettings& s = program_.settings();
    // wide_ is refreshed on every call, so a read sees the current settings.
    wide_.protocolTiming = int(s.timing);
    wide_.backupFiles = s.backup;
    wide_.blockCursor = s.blockCursor;
    wide_.autoSize = s.autoSize;
    // Path order is help, session, download, macro, capture, editor; wideSettingsChanged reads the
    // same indices back.
    wide_.paths = {s.helpDir,     s.tfsDir.value_or(std::string()),
                   s.downloadDir, s.macroDir,
                   s.captureDir,  s.editor};
    wide_.phonePrefix = s.phonePrefix;
    return wide_;
}

void ProgramFacade::wideSettingsChanged() {
    ProgramSettings& s = program_.settings();
    s.timing = ProtocolTiming(wide_.protocolTiming);
    s.backup = wide_.backupFiles;
    s.blockCursor = wide_.blockCursor;
    s.autoSize = wide_.autoSize;
    s.helpDir = wide_.paths[0];
    // An unset session directory stays unset when its path comes back empty.
    if (s.tfsDir || !wide_.paths[1].empty()) s.tfsDir = wide_.paths[1];
    s.downloadDir = wide_.paths[2];
    s.macroDir = wide_.paths[3];
    s.captureDir = wide_.paths[4];
    s.editor = wide_.paths[5];
    s.phonePrefix = wide_.phonePrefix;
}

std::optional<int> ProgramFacade::sessionInt(int n) {
    return macro::getSessionInt(program_.session().record, wideSettings(), n);
}

bool ProgramFacade::putSessionInt(int n, int value) {
    // If the put fails, wideSettingsChanged is not called, so ProgramSettings stay as they were.
    if (!macro::putSessionInt(program_.session().record, wideSettings(), n, value)) return false;
    wideSettingsChanged();
    return true;
}

std::optional<std::string> ProgramFacade::sessionString(int n) {
    return macro::getSessionStr(program_.session().record, wideSettings(), n);
}

bool ProgramFacade::putSessionString(int n, std::string_view text) {
    if (!macro::putSessionStr(program_.session().record, wideSettings(), n, text)) return false;
    wideSettingsChanged();
    return true;
}

} // namespace telvora::shell
