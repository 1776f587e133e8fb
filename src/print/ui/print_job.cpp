/*
 * Drives a Qt print job. makePrinter builds a QPrinter for a named queue, a PDF file or the
 * default queue. PrintJob::start opens a QPainter on it, sets the font, measures the line height
 * and lines per page, and hands itself to a PageComposer as the PageSink. Each printLine converts
 * CP437 bytes to UTF-8 for the composer, which calls back drawLine, drawCentred and newPage. The
 * painter is ended once, either by a failed page break or by end(), which the destructor also
 * calls.
 */
#include "print/ui/print_job.h"

#include "platform/charset.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <ctime>

namespace telvora::print::ui {

namespace {
constexpr std::string_view kFilePrefix = "file:";

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

std::unique_ptr<QPrinter> makePrinter(const std::string& printer) {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer.starts_with(kFilePrefix)) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(qs(printer.substr(kFilePrefix.size())));
    } else if (!printer.empty()) {
        p->setPrinterName(qs(printer));
    }
    p->setDocName("Telvora");
    return p;
}

PrintJob::~PrintJob() {
    end();
}

std::unique_ptr<PrintJob> PrintJob::start(const JobSettings& s, int* error) {
    std::unique_ptr<PrintJob> job(new PrintJob);
    job->printer_ = makePrinter(s.printer);
    const bool toFile = s.printer.starts_with(kFilePrefix);
    // For a named queue, the printer must be valid and its printerName() must equal the name asked
    // for; otherwise the job fails as having no device. PDF output skips these checks.
    if (!toFile && (!job->printer_->isValid() ||
                    (!s.printer.empty() && job->printer_->printerName() != qs(s.printer)))) {
        if (error) *error = kNoDeviceContext;
        return nullptr;
    }
    job->painter_ = std::make_unique<QPainter>();
    if (!job->painter_->begin(job->printer_.get())) {
        // Resetting the painter makes end(), and so the destructor, return early, since no
        // composer exists yet.
        job->painter_.reset();
        if (error) *error = kPrinterError;
        return nullptr;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!s.fontFace.empty()) font.setFamily(qs(s.fontFace));
    font.setStyleHint(QFont::TypeWriter);
    if (s.fontHeight > 0)
        font.setPixelSize(s.fontHeight);
    else
        font.setPointSize(10);
    job->font_ = font;
    job->painter_->setFont(font);
    const QFontMetrics m(job->painter_->font(), job->printer_.get());
    // The value is at least 1, so the division below is never by zero. For example, a 6600-pixel
    // viewport with 50-pixel lines gives 132 lines per page.
    job->lineHeight_ = std::max(1, m.height() + m.leading());
    const QRect page = job->painter_->viewport();
    job->linesPerPage_ = std::max(1, page.height() / job->lineHeight_);
    HeaderFields fields;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &fields.when);
    fields.fileName = s.fileName;
    PageSink& sink = *job;
    job->composer_ = std::make_unique<PageComposer>(
        sink, PageLayout{job->linesPerPage_, s.header, s.footer}, fields);
    job->composer_->start();
    return job;
}

bool PrintJob::printLine(std::string_view bytes) {
    if (ended_) return false;
    if (composer_->printLine(platform::cp437ToUtf8(bytes))) return true;
    // Marks the job as ended so that end() does not draw a footer after the failed page break.
    ended_ = true;
    painter_->end();
    return false;
}

void PrintJob::end() {
    if (ended_ || !painter_) return;
    ended_ = true;
    composer_->finish();
    painter_->end();
}

void PrintJob::drawLine(int row, std::string_view text) {
    const QFontMetrics m(painter_->font(), printer_.get());
    // The row's top plus the font's ascent gives the text baseline.
    painter_->drawText(0, row * lineHeight_ + m.ascent(), qs(text));
}

void PrintJob::drawCentred(int row, std::string_view text) {
    const QRect r(0, row * lineHeight_, painter_->viewport().width(), lineHeight_);
    painter_->drawText(r, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, qs(text));
}

bool PrintJob::newPage() {
    if (!printer_->newPage()) return false;
    // A new page may come with the device's default font.
    painter_->setFont(font_);
    return true;
}

} // namespace telvora::print::ui
