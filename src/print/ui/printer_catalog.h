// What the print system offers, through Qt Print Support: the CUPS queues, the font
// faces a print job can use, and the printer's resolution.
#pragma once
#include "print/printer_setup.h"

namespace telvora::print::ui {

class QtPrinterCatalog : public PrinterCatalog {
public:
    std::vector<std::string> printers() const override;
    std::vector<std::string> fonts(const std::string& printer) const override;
    int dotsPerInch(const std::string& printer) const override;
};

} // namespace telvora::print::ui
