// A print job on a Qt printer: the page composer's lines drawn with the session's printer
// font, a page ended when it is full, the document ended at the end. The printer is a
// print queue by name (CUPS) or, for "file:PATH", a PDF file.
#pragma once
#include "print/page_composer.h"

#include <QFont>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace telvora::print::ui {

struct JobSettings {
    std::string printer;  // queue name, "file:PATH" for a PDF file, empty = default
    std::string fontFace; // the session's printer font; empty = a fixed-pitch default
    int fontHeight = 0;   // in printer pixels; 0 = the default size
    std::string header;   // templates (&d &t &f &p)
    std::string footer;
    std::string fileName; // the session file name (&f)
};

// The printer of a setting: a named queue, a PDF file, or the default queue.
std::unique_ptr<QPrinter> makePrinter(const std::string& printer);

class PrintJob : private PageSink {
public:
    // Message numbers of the failures.
    static constexpr int kNoDeviceContext = 4043; // "A device context for printer cannot be made"
    static constexpr int kPrinterError = 4048;    // "Printer Error!"

    ~PrintJob() override;
    // Starts the document; nullptr with the failure's message number in *error.
    static std::unique_ptr<PrintJob> start(const JobSettings& settings, int* error);

    // One line of screen bytes (CP437). False when the page could not be ended: the job
    // is over (kPrinterError).
    bool printLine(std::string_view bytes);
    // The footer, the last page and the document.
    void end();
    int linesPerPage() const { return linesPerPage_; }

private:
    PrintJob() = default;
    void drawLine(int row, std::string_view text) override;
    void drawCentred(int row, std::string_view text) override;
    bool newPage() override;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PageComposer> composer_;
    QFont font_;
    int lineHeight_ = 1;
    int linesPerPage_ = 1;
    bool ended_ = false;
};

} // namespace telvora::print::ui
