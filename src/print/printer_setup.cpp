/*
 * Runs the Printer Setup and Printer Selection dialogs through DialogItems, addressing controls
 * and messages by fixed ids. PrinterSetupProc fills the printer name, font list and size list from
 * its PrinterChoice and the PrinterCatalog. It refills them when the printer changes or after
 * driver setup. It writes the edited values back to the choice only when OK passes accept's
 * checks. PrinterSelectProc lists the queues, preselects the current one and stores the queue
 * chosen by OK or a double-click.
 */
#include "print/printer_setup.h"

#include "base/string_table.h"

#include <algorithm>

namespace telvora::print {

namespace {
constexpr int kPrinterText = 100;
constexpr int kFontList = 115;
constexpr int kSizeList = 117;
constexpr int kHeaderEdit = 111;
constexpr int kFooterEdit = 113;
constexpr int kSetupButton = 108;
constexpr int kChangeButton = 120;
constexpr int kSelectList = 101;
constexpr int kNoPrinters = 4044;
constexpr int kNoFont = 4046;
constexpr int kNoSize = 4047;
constexpr std::size_t kMaxText = 64;

int heightOf(int points, int dpi) {
    // Converts points to printer pixels, rounded to the nearest pixel. For example, 10 points at
    // 300 dpi gives (3000 + 36) / 72 = 42.
    return (points * dpi + 36) / 72;
}

void box(base::Host& host, int id) {
    host.messageBox(base::BoxKind::Ok, id, base::str(id));
}
} // namespace

void PrinterSetupProc::init(dialogs::DialogItems& items) {
    items.setText(kHeaderEdit, choice_.header);
    items.setText(kFooterEdit, choice_.footer);
    fill(items);
}

void PrinterSetupProc::fill(dialogs::DialogItems& items) {
    items.setText(kPrinterText, choice_.printer.empty() ? "(default)" : choice_.printer);
    auto fonts = catalog_.fonts(choice_.printer);
    if (fonts.size() > kMaxFonts) fonts.resize(kMaxFonts);
    items.setListItems(kFontList, fonts);
    const auto at = std::find(fonts.begin(), fonts.end(), choice_.fontFace);
    // The selection is -1 when the printer has no fonts. A saved face that is not in the list
    // falls back to the first entry.
    items.setSelection(kFontList, fonts.empty()       ? -1
                                  : at == fonts.end() ? 0
                                                      : static_cast<int>(at - fonts.begin()));
    fillSizes(items);
}

// The printer scales its fonts: the fixed list of sizes, as heights in printer pixels.
void PrinterSetupProc::fillSizes(dialogs::DialogItems& items) {
    const int dpi = catalog_.dotsPerInch(choice_.printer);
    std::vector<std::string> sizes;
    int selected = -1;
    for (int points : kFixedSizes) {
        // The selection stays -1 when no size converts to the saved height. If two sizes round to
        // the same height, the later one is selected.
        if (heightOf(points, dpi) == choice_.fontHeight) selected = static_cast<int>(sizes.size());
        sizes.push_back(std::to_string(points));
    }
    items.setListItems(kSizeList, sizes);
    items.setSelection(kSizeList, selected);
}

bool PrinterSetupProc::accept(dialogs::DialogItems& items) {
    const auto fonts = items.listItems(kFontList);
    const int face = items.selection(kFontList);
    // The font is checked before the size. On either failure a message is shown, choice_ stays
    // unchanged and the dialog stays open.
    if (face < 0 || face >= static_cast<int>(fonts.size())) {
        box(host_, kNoFont);
        return false;
    }
    const int size = items.selection(kSizeList);
    if (size < 0 || size >= static_cast<int>(std::size(kFixedSizes))) {
        box(host_, kNoSize);
        return false;
    }
    choice_.fontFace = fonts[static_cast<std::size_t>(face)];
    // The height is converted with the current printer's resolution, so the stored value is in
    // that printer's pixels.
    choice_.fontHeight = heightOf(kFixedSizes[static_cast<std::size_t>(size)],
                                  catalog_.dotsPerInch(choice_.printer));
    // The header and footer are cut to kMaxText (64) characters.
    choice_.header = items.text(kHeaderEdit).substr(0, kMaxText);
    choice_.footer = items.text(kFooterEdit).substr(0, kMaxText);
    return true;
}

void PrinterSetupProc::command(dialogs::DialogItems& items, int id, dialogs::Notify what) {
    switch (id) {
    case kFontList:
        if (what == dialogs::Notify::SelectionChanged) fillSizes(items);
        break;
    case kSetupButton:
        if (driverSetup_) driverSetup_();
        fill(items);
        break;
    case kChangeButton:
        if (choosePrinter_) {
            // A selection that returns no value keeps the current printer and leaves the lists as
            // they are.
            if (auto p = choosePrinter_(choice_.printer)) {
                choice_.printer = *p;
                fill(items);
            }
        }
        break;
    case dialogs::IdOk:
        if (accept(items)) items.end(dialogs::IdOk);
        break;
    case dialogs::IdCancel: items.end(dialogs::IdCancel); break;
    default: break;
    }
}

void PrinterSelectProc::init(dialogs::DialogItems& items) {
    if (printers_.empty()) {
        box(host_, kNoPrinters);
        return items.end(dialogs::IdCancel);
    }
    items.setListItems(kSelectList, printers_);
    // If the current name is not in the list, the first queue is preselected.
    const auto at = std::find(printers_.begin(), printers_.end(), current_);
    items.setSelection(kSelectList,
                       at == printers_.end() ? 0 : static_cast<int>(at - printers_.begin()));
}

void PrinterSelectProc::command(dialogs::DialogItems& items, int id, dialogs::Notify what) {
    const bool choose =
        id == dialogs::IdOk || (id == kSelectList && what == dialogs::Notify::DoubleClicked);
    if (choose) {
        const int sel = items.selection(kSelectList);
        // With nothing valid selected, OK does nothing and the dialog stays open.
        if (sel < 0 || sel >= static_cast<int>(printers_.size())) return;
        current_ = printers_[static_cast<std::size_t>(sel)];
        items.end(dialogs::IdOk);
    } else if (id == dialogs::IdCancel) {
        items.end(dialogs::IdCancel);
    }
}

} // namespace telvora::print
