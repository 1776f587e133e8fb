/*
 * Runs printing for the main window. The constructor chains the program's toggle action: the
 * Printer toggle opens or ends an echo job, and every other toggle goes to the action it replaced.
 * It feeds each completed terminal line into that job and follows the terminal's printer-echo
 * requests by pressing the toggle. A failed line sets failed_, and the next tick shows the error
 * and releases the toggle. The destructor restores the earlier action and clears the terminal
 * callbacks.
 */
#include "app/print_wiring.h"

#include "app/terminal_wiring.h"
#include "base/string_table.h"
#include "capture/screen_buffer_text.h"
#include "dialogs/ui/built_dialog.h"
#include "print/ui/printer_catalog.h"
#include "session/session_file.h"
#include "session/session_record.h"
#include "shell/command_ids.h"
#include "shell/ui/main_window.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <filesystem>

namespace telvora::app {

PrintWiring::PrintWiring(shell::MainWindow& window, TerminalWiring& terminal)
    : window_(window), terminal_(terminal) {
    auto& program = window.program();
    // Must be made after every wiring that sets toggleAction before it; the destructor hands the
    // saved action back.
    otherToggles_ = std::move(program.toggleAction);
    program.toggleAction = [this](base::Toggle t, bool turnOn) {
        if (t == base::Toggle::Printer) return toggle(turnOn);
        // With no earlier action, any other toggle gives false.
        return otherToggles_ && otherToggles_(t, turnOn);
    };
    // Printer echo belongs to a running session.
    program.sessionStarted.add(
        [this] { window_.program().toggles()[base::Toggle::Printer].disabled = false; });
    terminal.onLineCompleted = [this](int line) {
        if (!echo_) return;
        const auto& screen = terminal_.terminal().screen();
        // A line outside 0 to lines()-1 prints nothing.
        if (line < 0 || line >= screen.lines()) return;
        // Printed as raw bytes, exactly lineWidth(line) of them, not as a terminated string.
        const auto* c = reinterpret_cast<const char*>(screen.chars(line));
        printLine({c, static_cast<std::size_t>(screen.lineWidth(line))});
    };
    terminal.onPrinterEcho = [this](bool on) {
        auto& p = window_.program();
        // Pressed only when the state differs, so a request for the state already set does
        // nothing.
        if (p.toggles().on(base::Toggle::Printer) != on) p.pressToggle(base::Toggle::Printer);
    };
    window.setCommandHandler(shell::cmd::BufferToPrinter, [this] { bufferToPrinter(); });
    window.setCommandHandler(shell::cmd::PrinterSetup, [this] { printerSetup(); });
    window.addTickListener([this] {
        auto& p = window_.program();
        if (failed_) {
            failed_ = false;
            p.toggles()[base::Toggle::Printer].on = false;
            p.host().messageBox(base::BoxKind::Ok, print::ui::PrintJob::kPrinterError,
                                base::str(print::ui::PrintJob::kPrinterError));
            p.host().stateChanged();
        }
        // A disconnect releases the toggle without asking us: the job ends here.
        if (echo_ && !p.toggles().on(base::Toggle::Printer)) toggle(false);
    });
}

PrintWiring::~PrintWiring() {
    terminal_.onLineCompleted = nullptr;
    terminal_.onPrinterEcho = nullptr;
    window_.program().toggleAction = std::move(otherToggles_);
}

print::ui::JobSettings PrintWiring::jobSettings() const {
    auto& program = window_.program();
    const auto& r = program.session().record;
    print::ui::JobSettings s;
    s.printer = program.settings().printer;
    s.fontFace = session::TextOf(r.printerFontFace);
    s.fontHeight = r.printerFontHeight;
    s.header = session::TextOf(r.printHeader);
    s.footer = session::TextOf(r.printFooter);
    // Only the last path component goes to the job; a session at /x/bbs.ses gives bbs.ses.
    s.fileName = std::filesystem::path(program.session().fileName).filename().string();
    return s;
}

std::unique_ptr<print::ui::PrintJob> PrintWiring::startJob() {
    int error = 0;
    auto job = print::ui::PrintJob::start(jobSettings(), &error);
    // On failure the error code set by start picks the message shown.
    if (!job) window_.program().host().messageBox(base::BoxKind::Ok, error, base::str(error));
    return job;
}

bool PrintWiring::toggle(bool turnOn) {
    if (!turnOn) {
        // Turning off always succeeds; end() is called only when a job runs.
        if (echo_) echo_->end();
        echo_.reset();
        return true;
    }
    echo_ = startJob();
    return echo_ != nullptr;
}

bool PrintWiring::printLine(std::string_view bytes) {
    if (!echo_) return false;
    if (echo_->printLine(bytes)) return true;
    // The message box runs its own loop: it is shown from the tick, outside this call.
    echo_.reset();
    failed_ = true;
    return false;
}

void PrintWiring::bufferToPrinter() {
    const auto lines = capture::screenBufferLines(terminal_.terminal().screen());
    if (echo_) {
        // In the echo job the first failing line stops the rest; printLine has already released
        // the job and flagged the tick.
        for (const auto& l : lines)
            if (!printLine(l)) return;
        return;
    }
    auto job = startJob();
    if (!job) return;
    for (const auto& l : lines) {
        // A job of its own reports its failure at once, since no toggle is there to release, and
        // returns without end().
        if (!job->printLine(l)) {
            window_.program().host().messageBox(base::BoxKind::Ok,
                                                print::ui::PrintJob::kPrinterError,
                                                base::str(print::ui::PrintJob::kPrinterError));
            return;
        }
    }
    job->end();
}

void PrintWiring::printerSetup() {
    auto& program = window_.program();
    auto& r = program.session().record;
    print::PrinterChoice choice;
    choice.printer = program.settings().printer;
    choice.fontFace = session::TextOf(r.printerFontFace);
    choice.fontHeight = r.printerFontHeight;
    choice.header = session::TextOf(r.printHeader);
    choice.footer = session::TextOf(r.printFooter);
    print::ui::QtPrinterCatalog catalog;
    auto choose = [&](const std::string& current) -> std::optional<std::string> {
        print::PrinterSelectProc select(catalog.printers(), current, program.host());
        if (dialogs::runBuiltInDialog("PRINTSELECT", select, &window_) != dialogs::IdOk)
            return std::nullopt;
        return select.chosen();
    };
    print::PrinterSetupProc proc(catalog, choice, program.host(), choose, [&] {
        auto printer = print::ui::makePrinter(program.settings().printer);
        QPageSetupDialog(printer.get(), &window_).exec();
    });
    if (dialogs::runBuiltInDialog("PRINTSETUP", proc, &window_) != dialogs::IdOk) return;
    const auto& chosen = proc.choice();
    session::SetText(r.printerFontFace, chosen.fontFace);
    // Narrowed to 16 bits to fit the session record.
    r.printerFontHeight = static_cast<std::int16_t>(chosen.fontHeight);
    session::SetText(r.printHeader, chosen.header);
    session::SetText(r.printFooter, chosen.footer);
    // The chosen printer is the program's; the font, header and footer the session's.
    if (chosen.printer != program.settings().printer) {
        // A copy of the settings is changed and saved, so the settings file is written only when
        // the printer differs.
        auto settings = program.settings();
        settings.printer = chosen.printer;
        window_.saveSettings(settings);
    }
    // Font, header and footer are written back only for a session that has a file; an untitled one
    // keeps them in memory.
    if (!program.session().untitled())
        session::WriteBackSessionRecord(program.session().path(), r, &program.host());
}

} // namespace telvora::app
