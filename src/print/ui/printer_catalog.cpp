/*
 * Answers PrinterCatalog from Qt. Queue names come from QPrinterInfo. Fonts are all the
 * fixed-pitch, non-private families from QFontDatabase, whatever printer is asked for. The
 * resolution comes from a fresh QPrinter built by makePrinter.
 */
#include "print/ui/printer_catalog.h"

#include "print/ui/print_job.h"

#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>

namespace telvora::print::ui {

std::vector<std::string> QtPrinterCatalog::printers() const {
    std::vector<std::string> out;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        out.push_back(name.toStdString());
    return out;
}

// Fixed-pitch faces: the screen's columns stay columns on paper.
std::vector<std::string> QtPrinterCatalog::fonts(const std::string&) const {
    std::vector<std::string> out;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            out.push_back(family.toStdString());
    return out;
}

int QtPrinterCatalog::dotsPerInch(const std::string& printer) const {
    return makePrinter(printer)->resolution();
}

} // namespace telvora::print::ui
