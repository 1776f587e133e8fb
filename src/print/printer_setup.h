// The Printer Setup and Printer Selection dialog procedures. What the print system
// offers (queues, font faces, resolution) comes through PrinterCatalog, so the
// procedures run without Qt; print/ui implements it over Qt Print Support.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace telvora::print {

class PrinterCatalog {
public:
    virtual ~PrinterCatalog() = default;
    virtual std::vector<std::string> printers() const = 0;
    // Upright font faces of a printer; bold faces of a listed family add nothing.
    virtual std::vector<std::string> fonts(const std::string& printer) const = 0;
    // Printer pixels per inch, vertically.
    virtual int dotsPerInch(const std::string& printer) const = 0;
};

// The session's printer settings as the dialog edits them.
struct PrinterChoice {
    std::string printer; // empty = the default queue
    std::string fontFace;
    int fontHeight = 0; // printer pixels
    std::string header, footer;
};

inline constexpr int kFixedSizes[] = {6, 8, 10, 12, 14, 18}; // points
inline constexpr std::size_t kMaxFonts = 16;

class PrinterSetupProc : public dialogs::DialogProcedure {
public:
    // choosePrinter runs Printer Selection; driverSetup the print system's page setup.
    PrinterSetupProc(const PrinterCatalog& catalog, PrinterChoice choice, base::Host& host,
                     std::function<std::optional<std::string>(const std::string&)> choosePrinter,
                     std::function<void()> driverSetup)
        : catalog_(catalog), choice_(std::move(choice)), host_(host),
          choosePrinter_(std::move(choosePrinter)), driverSetup_(std::move(driverSetup)) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    const PrinterChoice& choice() const { return choice_; }

private:
    void fill(dialogs::DialogItems& items);
    void fillSizes(dialogs::DialogItems& items);
    bool accept(dialogs::DialogItems& items);

    const PrinterCatalog& catalog_;
    PrinterChoice choice_;
    base::Host& host_;
    std::function<std::optional<std::string>(const std::string&)> choosePrinter_;
    std::function<void()> driverSetup_;
};

// PRINTSELECT: the queues; OK or a double-click chooses one. Without queues, 4044 is
// shown and the dialog ends as cancelled.
class PrinterSelectProc : public dialogs::DialogProcedure {
public:
    PrinterSelectProc(std::vector<std::string> printers, std::string current, base::Host& host)
        : printers_(std::move(printers)), current_(std::move(current)), host_(host) {}
    void init(dialogs::DialogItems& items) override;
    void command(dialogs::DialogItems& items, int id, dialogs::Notify what) override;
    const std::string& chosen() const { return current_; }

private:
    std::vector<std::string> printers_;
    std::string current_;
    base::Host& host_;
};

} // namespace telvora::print
