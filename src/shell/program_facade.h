// The program as everything that drives it sees it: a macro's built-ins, another program's
// automation commands, the menus and the window all ask here, so each request has one
// behaviour whoever makes it. Opening, making, saving and re-applying a session, the
// command-bar toggles, transfer requests, the status text and control-notation text on
// the one send road. No windows: the main window keeps only what is drawn and typed.
#pragma once
#include "macro/program_access.h"
#include "shell/program.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvora::transfer {
class TransferController;
}

namespace telvora::shell {

// The received stream while a macro holds it (MACROTRAP(, packets): kept for the macro,
// bounded; while full the line is not read, so nothing is lost.
class HeldStream : public comm::LineOwner {
public:
    static constexpr std::size_t kCapacity = 4096;
    std::size_t take(std::span<const std::uint8_t> bytes) override;
    bool acceptsBytes() const override { return bytes_.size() < kCapacity; }
    std::deque<std::uint8_t> bytes_;
};

class ProgramFacade {
public:
    explicit ProgramFacade(Program& program) : program_(program) {}
    ~ProgramFacade();
    ProgramFacade(const ProgramFacade&) = delete;
    ProgramFacade& operator=(const ProgramFacade&) = delete;

    Program& program() { return program_; }
    // The one transfer owner; null while none is wired (no transfer then starts).
    void setTransfers(transfer::TransferController* t) { transfers_ = t; }

    // Directories as the program uses them: "." for one not set.
    std::string sessionDirectory() const;
    std::string downloadDirectory() const;
    std::string macroDirectory() const;

    // --- sessions ---
    // An empty session, saved by default in the session directory; not started.
    void newSession();
    // A macro's OPEN( or another program's OPENSESSION: 0 opened, else the refusal (see
    // session::OpenByNameResult). `mode` bit 0 does what the session asks on open (start,
    // run its macro); mode 2 or 3 is unattended: a modem session then waits for calls.
    // `asker` shows a read failure (null: refused quietly).
    int openSessionByName(std::string_view name, std::string_view password, int mode,
                          base::Host* asker);
    // Another program's OPEN: a file of the session directory, opened as at start-up (a
    // protected file refused) and started as it asks.
    bool openSessionFile(std::string_view name);
    bool saveSessionAs(std::string_view name, base::Host* asker);
    // The current record was changed in place (a macro's ACTIVATESESS, the editor's save
    // of the current file, Change Protocol): the line takes its settings and every part
    // of the program re-applies it (terminal, detectors, capture).
    void reapplySession();

    // --- the command-bar toggles ---
    bool toggleOn(base::Toggle t) const { return program_.toggles().on(t); }
    bool toggleEnabled(base::Toggle t) const { return program_.toggles().enabled(t); }
    // Start is pressed as the menu presses it (Pause released first).
    void pressToggle(base::Toggle t);
    void enableToggle(base::Toggle t, bool on);

    // --- transfers with the session's protocol ---
    // Files sent from `directory` (empty: the download directory); received into it, with
    // batch names going to the download directory. False when none could start.
    bool sendFiles(std::string_view directory, std::vector<std::string> names, bool show);
    bool receiveFiles(std::string_view directory, std::vector<std::string> names, bool show);
    bool transferRunning() const;
    // The last transfer's result code: 0 complete, else its 13xx message - 1310.
    int transferResult() const;

    // "NAME,MACRO,CONNECTED,CAPTURE ON,PRINTER OFF,TERMINAL" for the macro running (empty:
    // none).
    std::string statusText(std::string_view macroName) const;

    // Text in control notation on the one send road (echo, recorder, "^$" breaks).
    void sendControlText(std::string_view text) { program_.sendControlText(text); }

    // --- the received stream held for a macro ---
    // While held, received bytes wait here instead of going to the terminal; released,
    // what was not read goes back to the terminal in order.
    void holdReceived(bool on);
    // At most max held bytes (reading what the line has now when none wait).
    std::string readHeld(std::size_t max);
    // Both directions of the line emptied, and what was held.
    void flushLine();

    // --- settings by number, as GETSESSINT( and the automation's items read them ---
    // The program-wide settings in the macro's numbering; wideSettingsChanged() takes them back.
    macro::ProgramWideSettings& wideSettings();
    void wideSettingsChanged();
    std::optional<int> sessionInt(int n);
    bool putSessionInt(int n, int value);
    std::optional<std::string> sessionString(int n);
    bool putSessionString(int n, std::string_view text);

private:
    bool startTransfer(bool send, std::string_view directory, std::vector<std::string> names,
                       bool show);

    Program& program_;
    transfer::TransferController* transfers_ = nullptr;
    macro::ProgramWideSettings wide_;
    HeldStream held_;
    bool holding_ = false;
};

} // namespace telvora::shell
