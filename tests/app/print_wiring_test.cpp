// Printing in the main window as telvora wires it, read back from the PDF with
// pdftotext: Buffer to Printer with an expanded header, and printer echo of the lines a
// host sends while the Printer toggle is down.
#include "window_session.h"

#include "print/page_composer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

// The text of a PDF as pdftotext gives it; fails the test when pdftotext is missing.
std::string pdfText(const fs::path& pdf) {
    // Checks with EXPECT rather than ASSERT, so a failed run still returns whatever was read,
    // possibly nothing, and the caller's searches then fail too.
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils) did not run";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

TEST(PrintWiring, BufferToPrinterPrintsTheScreenUnderTheExpandedHeader) {
    // The host prints two lines, then `exec cat` keeps the line open for the rest of the test.
    test::WindowSession s("tv-print-buffer",
                          "exec:sh -c \"printf 'first line\\r\\nsecond line\\r\\n'; exec cat\"");
    const fs::path pdf = s.dir / "out.pdf";
    // A `file:` printer writes the job as a PDF at that path.
    s.program().settings().printer = "file:" + pdf.string();
    session::SetText(s.current.record.printHeader, "&f &p &d");
    session::SetText(s.current.record.printFooter, "end of page &p");
    s.start();
    ASSERT_TRUE(s.program().port());
    auto& screen = s.wiring->terminal().terminal().screen();
    ASSERT_TRUE(runUntil([&] { return screen.cursorLine() == 2; }, 20000));
    s.window->command(shell::cmd::BufferToPrinter);
    // The PDF is checked right after the command returns, so the whole job is written before it
    // returns.
    ASSERT_TRUE(fs::exists(pdf));
    // The expected header is expanded from the current local time and BBS.TSF; `&p` on the one
    // page gives 1, which is also why the footer reads "end of page 1".
    print::HeaderFields f;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &f.when);
    f.fileName = "BBS.TSF";
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find(print::expandHeader("&f &p &d", f)), std::string::npos) << text;
    EXPECT_NE(text.find("first line"), std::string::npos) << text;
    EXPECT_NE(text.find("second line"), std::string::npos) << text;
    EXPECT_NE(text.find("end of page 1"), std::string::npos) << text;
}

TEST(PrintWiring, PrinterEchoPrintsEveryCompletedLine) {
    // In raw mode without echo, the host waits for one byte before it prints, so its lines arrive
    // only after the Printer toggle is down and `g` has been sent.
    test::WindowSession s("tv-print-echo",
                          "exec:sh -c \"stty raw -echo; head -c1 >/dev/null; "
                          "printf 'echoed one\\r\\nechoed two\\r\\n'; exec cat >/dev/null\"");
    const fs::path pdf = s.dir / "echo.pdf";
    s.program().settings().printer = "file:" + pdf.string();
    s.start();
    ASSERT_TRUE(s.program().port());
    s.program().pressToggle(base::Toggle::Printer);
    ASSERT_TRUE(s.program().toggles().on(base::Toggle::Printer));
    const std::uint8_t go = 'g';
    s.program().send({&go, 1});
    auto& screen = s.wiring->terminal().terminal().screen();
    ASSERT_TRUE(runUntil([&] { return screen.cursorLine() == 2; }, 20000));
    // Releasing the toggle ends the echo job, and only then is the PDF read.
    s.program().pressToggle(base::Toggle::Printer);
    EXPECT_FALSE(s.program().toggles().on(base::Toggle::Printer));
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("echoed one"), std::string::npos) << text;
    EXPECT_NE(text.find("echoed two"), std::string::npos) << text;
}

TEST(PrintWiring, AnUnknownPrinterShows4043AndLeavesTheToggleUp) {
    test::WindowSession s("tv-print-unknown", "exec:sh -c \"exec cat\"");
    s.program().settings().printer = "NoSuchTelvoraQueue";
    s.start();
    ASSERT_TRUE(s.program().port());
    // The next message box is closed and its text kept, so pressing the toggle does not stop at
    // the box.
    auto shown = test::closeNextMessageBox();
    s.program().pressToggle(base::Toggle::Printer);
    EXPECT_EQ(*shown, "A device context for printer cannot be made");
    EXPECT_FALSE(s.program().toggles().on(base::Toggle::Printer));
    // A failed job also leaves printer echo off, not just the toggle up.
    EXPECT_FALSE(s.wiring->print().echoing());
}

} // namespace
} // namespace telvora
