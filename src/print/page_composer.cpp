/*
 * Expands header and footer templates and lays body lines onto pages through a PageSink.
 * PageComposer keeps the current row, and its own copy of HeaderFields carries the page number, so
 * &p shows the page being drawn. The calls go start(), then printLine for each line, then
 * finish(). printLine ends a full page by itself with the footer, the sink's newPage and the next
 * header.
 */
#include "print/page_composer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace telvora::print {

namespace {
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An out-of-range index is clamped to the first or last name, so tm_wday -1 gives Sun and 9 gives
// Sat.
template <class T, std::size_t N> const char* nameAt(const T (&names)[N], int i) {
    return names[std::clamp(i, 0, static_cast<int>(N) - 1)];
}
} // namespace

std::string expandHeader(std::string_view text, const HeaderFields& f) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A trailing '&' is copied as it is. An '&' before an unknown letter is copied together
        // with that letter and both are skipped, so "&&d" comes out as "&&d".
        if (text[i] != '&' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        char buf[40];
        switch (text[i + 1]) {
        case 'd':
            // Two-digit day, as the C library's time text has it ("Wed Jan 02 1991").
            std::snprintf(buf, sizeof buf, "%s %s %02d %d", nameAt(kDays, f.when.tm_wday),
                          nameAt(kMonths, f.when.tm_mon), f.when.tm_mday, f.when.tm_year + 1900);
            out += buf;
            break;
        case 't':
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", f.when.tm_hour, f.when.tm_min,
                          f.when.tm_sec);
            out += buf;
            break;
        case 'f': // the session's name, upper-cased whatever its case on disk
            for (const char c : f.fileName)
                out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            break;
        case 'p': out += std::to_string(f.page); break;
        default: out.append(text.substr(i, 2)); break;
        }
        ++i;
    }
    return out;
}

PageComposer::PageComposer(PageSink& sink, PageLayout layout, HeaderFields fields)
    : sink_(sink), layout_(std::move(layout)), fields_(std::move(fields)) {
    // A header, a footer and at least one body line fit on every page.
    layout_.linesPerPage = std::max(layout_.linesPerPage, 3);
}

void PageComposer::header() {
    row_ = 0;
    if (layout_.header.empty()) return;
    sink_.drawCentred(0, expandHeader(layout_.header, fields_));
    row_ = 1;
}

void PageComposer::start() {
    header();
}

int PageComposer::lastBodyRow() const {
    // With 60 lines and a footer, body rows end at 58 and row 59 is the footer's. Without a
    // footer, the body may also use row 59.
    return layout_.linesPerPage - (layout_.footer.empty() ? 1 : 2);
}

bool PageComposer::printLine(std::string_view text) {
    sink_.drawLine(row_, text);
    if (row_ < lastBodyRow()) {
        ++row_;
        return true;
    }
    // The page is full: its footer, then the next page begins with its header.
    if (!layout_.footer.empty())
        sink_.drawCentred(layout_.linesPerPage - 1, expandHeader(layout_.footer, fields_));
    if (!sink_.newPage()) return false;
    // The page number is raised only after newPage succeeds, so the new header's &p shows the new
    // page.
    ++fields_.page;
    header();
    return true;
}

void PageComposer::finish() {
    // The footer is drawn at row_, the row after the last body line, not at the page's bottom row.
    if (!layout_.footer.empty()) sink_.drawCentred(row_, expandHeader(layout_.footer, fields_));
}

} // namespace telvora::print
