// Screenshots for docs/: the Capture File and Printer Setup dialogs as the program builds
// them, and a printed page (a PDF made by a print job; tests/app/print_screenshot.sh turns
// its first page into a PNG). Usage: print_screenshot DOCS_DIR PDF_FILE
#include "base/host.h"
#include "capture/capture_dialog.h"
#include "dialogs/ui/built_dialog.h"
#include "print/printer_setup.h"
#include "print/ui/print_job.h"
#include "print/ui/printer_catalog.h"

#include <QApplication>
#include <QTimer>
#include <string>

using namespace telvora;

namespace {
struct QuietHost : base::Host {
    base::Button messageBox(base::BoxKind, int, const std::string&) override {
        return base::Button::Ok;
    }
    void statusMessage(const std::string&) override {}
    void beep() override {}
};

void shoot(const char* name, dialogs::DialogProcedure& proc, const QString& file) {
    auto t = dialogs::builtInDialog(name);
    dialogs::BuiltDialog d(*t, &proc);
    QTimer::singleShot(800, &d, [&] {
        d.grab().save(file);
        d.done(0);
    });
    d.exec();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString docs = argv[1];
    QuietHost host;
    capture::CaptureFileProc capture("/home/user/telvora/capture", "BBS.C12", host);
    shoot("CAPTURE", capture, docs + "/capture-dialog.png");
    print::ui::QtPrinterCatalog catalog;
    print::PrinterSetupProc setup(catalog, {"", "DejaVu Sans Mono", 0, "&f  page &p", "&d &t"},
                                  host, {}, {});
    shoot("PRINTSETUP", setup, docs + "/printer-setup-dialog.png");
    print::ui::JobSettings js;
    js.printer = std::string("file:") + argv[2];
    js.header = "&f  page &p  &d";
    js.footer = "printed at &t";
    js.fileName = "BBS.TSF";
    int error = 0;
    auto job = print::ui::PrintJob::start(js, &error);
    if (!job) return 1;
    for (int i = 1; i <= 30; ++i)
        job->printLine("Line " + std::to_string(i) + " of the screen buffer, as it arrived.");
    job->end();
    return 0;
}
