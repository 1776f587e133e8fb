// Printing through a real CUPS queue: a private cupsd (its own configuration, spool and
// port on 127.0.0.1) with a cups-pdf queue; Buffer to Printer in the main window as
// telvora wires it sends the job, and the PDF cups-pdf writes is looked at. The test
// fails when the server cannot be started.
#include "window_session.h"

#include <QProcess>
#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kQueue = "TelvoraPdf";

// A port on 127.0.0.1 that nobody listens on now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool run(const QString& program, const QStringList& args, std::string* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return false;
    if (out)
        *out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct PrivateCups {
    fs::path dir;
    int port = 0;
    QProcess server;

    explicit PrivateCups(const fs::path& where) : dir(where) {
        for (const char* sub : {"spool", "tmp", "cache", "state", "log"})
            fs::create_directories(dir / sub);
        // Filters and backends run as the print user: they need a temporary directory.
        fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
        port = freePort();
        std::ofstream(dir / "cupsd.conf")
            << "Listen 127.0.0.1:" << port << "\nServerName 127.0.0.1\nLogLevel warn\n"
            << "DefaultAuthType None\nWebInterface No\nBrowsing No\n"
            << "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
            << "<Policy default>\n <Limit All>\n  Order allow,deny\n  Allow all\n </Limit>\n"
            << "</Policy>\n";
        std::ofstream(dir / "cups-files.conf")
            << "ServerRoot " << dir.string() << "\nRequestRoot " << (dir / "spool").string()
            << "\nTempDir " << (dir / "tmp").string() << "\nCacheDir " << (dir / "cache").string()
            << "\nStateDir " << (dir / "state").string() << "\nErrorLog "
            << (dir / "log/error_log").string() << "\nAccessLog "
            << (dir / "log/access_log").string() << "\nPageLog " << (dir / "log/page_log").string()
            << "\n";
        server.start("cupsd", {"-f", "-c", QString::fromStdString((dir / "cupsd.conf").string()),
                               "-s", QString::fromStdString((dir / "cups-files.conf").string())});
    }
    ~PrivateCups() {
        server.terminate();
        server.waitForFinished(10000);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    bool up() {
        if (port == 0 || !server.waitForStarted(10000)) return false;
        return runUntil(
            [&] {
                // lpstat -r exits 0 whether or not the scheduler answers: read what it says.
                std::string said;
                run("lpstat", {"-h", QString::fromStdString(host()), "-r"}, &said);
                return said.find("scheduler is running") != std::string::npos;
            },
            20000);
    }
};

std::set<fs::path> pdfsIn(const fs::path& dir) {
    std::set<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".pdf") out.insert(e.path());
    return out;
}

TEST(PrintCups, BufferToPrinterThroughAPrivateCupsPdfQueue) {
    const fs::path dir = fs::temp_directory_path() / "tv-print-cups";
    fs::remove_all(dir);
    PrivateCups cups(dir / "cups");
    ASSERT_TRUE(cups.up()) << "cupsd (cups) could not be started on " << cups.host() << ": "
                           << cups.server.readAllStandardError().toStdString()
                           << test::readAll(dir / "cups/log/error_log");
    std::string said;
    ASSERT_TRUE(run("lpadmin",
                    {"-h", QString::fromStdString(cups.host()), "-p", kQueue, "-v", "cups-pdf:/",
                     "-P", kPpd, "-E"},
                    &said))
        << "lpadmin (printer-driver-cups-pdf): " << said;
    // cups-pdf writes into the job owner's home.
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home);
    const fs::path out = fs::path(home) / "PDF";
    const auto before = pdfsIn(out);
    // Qt's print support asks the server the environment names.
    ::setenv("CUPS_SERVER", cups.host().c_str(), 1);

    test::WindowSession s("tv-print-cups-session",
                          "exec:sh -c \"printf 'through the queue\\r\\n'; exec cat\"");
    s.program().settings().printer = kQueue;
    s.start();
    ASSERT_TRUE(s.program().port());
    auto& screen = s.wiring->terminal().terminal().screen();
    ASSERT_TRUE(runUntil([&] { return screen.cursorLine() == 1; }, 20000));
    auto shown = test::closeNextMessageBox();
    s.window->command(shell::cmd::BufferToPrinter);
    EXPECT_TRUE(shown->empty()) << *shown;
    fs::path printed;
    EXPECT_TRUE(runUntil(
        [&] {
            for (const auto& p : pdfsIn(out))
                if (!before.count(p)) printed = p;
            return !printed.empty() && fs::file_size(printed) > 0;
        },
        60000))
        << "no PDF from the queue in " << out;
    if (printed.empty()) return;
    // cups-pdf renders the job again through PostScript, which keeps the shapes of the
    // letters but not their text: the job is checked by its title and its one page.
    std::string info;
    EXPECT_TRUE(runUntil(
        [&] {
            return run("pdfinfo", {QString::fromStdString(printed.string())}, &info) &&
                   info.find("Pages:") != std::string::npos;
        },
        30000))
        << info;
    EXPECT_NE(info.find("Telvora"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    fs::remove(printed);
    fs::remove_all(dir);
}

} // namespace
} // namespace telvora
