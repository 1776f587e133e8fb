// Text lines laid out on printed pages: an optional header on the first line of every
// page, an optional footer on the last, the body in between. The header and footer
// templates expand &d (weekday, month, two-digit day, year), &t (hh:mm:ss), &f (the
// session file name, upper-cased) and &p (the page number); '&' before anything else stays as it
// is. No Qt here: a PageSink draws (transfer to paper is print/ui's job).
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace telvora::print {

struct HeaderFields {
    std::tm when{};       // local time the job started
    std::string fileName; // the session file name
    int page = 1;
};

std::string expandHeader(std::string_view text, const HeaderFields& fields);

// Where the composer draws. Rows count from 0 at the top of the page.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void drawLine(int row, std::string_view text) = 0;
    virtual void drawCentred(int row, std::string_view text) = 0;
    // The page is full: the next drawing goes on a fresh page. False on a printer error.
    virtual bool newPage() = 0;
};

struct PageLayout {
    int linesPerPage = 60;
    std::string header; // templates; empty = none
    std::string footer;
};

class PageComposer {
public:
    PageComposer(PageSink& sink, PageLayout layout, HeaderFields fields);

    // The first page's header.
    void start();
    // One body line; false when ending a full page failed (the job is then over).
    bool printLine(std::string_view text);
    // The footer of the last page, right after its last line.
    void finish();

    int page() const { return fields_.page; }
    int row() const { return row_; }

private:
    // Rows of the body on a page: the footer's row is never printed over.
    int lastBodyRow() const;
    void header();

    PageSink& sink_;
    PageLayout layout_;
    HeaderFields fields_;
    int row_ = 0;
};

} // namespace telvora::print
