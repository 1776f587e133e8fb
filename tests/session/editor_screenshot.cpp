// Screenshots of the session editor for docs/: every page of a terminal session, the
// phone and PC-to-PC type pages, and the three custom controls alone. Run by
// tests/session/editor_screenshot.sh under Xvfb and openbox; not a test.
// Usage: editor_screenshot DOCS_DIR [SUFFIX]
#include "base/host.h"
#include "dialogs/ui/built_dialog.h"
#include "session/session_codec.h"
#include "session/session_editor.h"
#include "session/ui/session_editor_ui.h"
#include "terminal/colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace telvora;
namespace ids = session::editor_ids;

namespace {

// Answers every message box with No and drops status messages and beeps, so nothing modal can stop
// the unattended run.
struct QuietHost : base::Host {
    base::Button messageBox(base::BoxKind, int, const std::string&) override {
        return base::Button::No;
    }
    void statusMessage(const std::string&) override {}
    void beep() override {}
};

// Lets queued layout and paint events run before a grab, so the picture shows the finished page.
void settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Grabs the widget into DIR/NAME.png and prints "wrote" or "FAILED" with the path. The result is
// returned so main can turn any failed save into exit status 1.
bool save(QWidget* w, const std::string& dir, const std::string& name) {
    settle();
    const std::string path = dir + "/" + name + ".png";
    const bool ok = w->grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without a docs directory the program exits with 2, which keeps it apart from 1, the status
    // for a failed save.
    if (argc < 2) return 2;
    const std::string docs = argv[1];
    const std::string suffix = argc > 2 ? argv[2] : "";
    // Registration has to come before the dialog is built, so the builder can make the filter and
    // colour controls from their class names.
    session::ui::RegisterSessionControls();

    QuietHost host;
    session::EditorServices s;
    s.host = &host;
    // A session directory of its own, with a few files to list.
    const auto shots = std::filesystem::temp_directory_path() / "tv-editor-shots";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots / "archive");
    for (const char* name : {"bbs.tsf", "office.tsf", "shell.tsf"})
        std::ofstream(shots / name) << "";
    s.sessionDirectory = shots.string();
    s.macroDirectory = s.sessionDirectory;
    // The palette's size and entries become the editor's colour choices, and the fonts are the
    // installed fixed-pitch ones.
    const auto& palette = terminal::devicePalette();
    s.colorCount = static_cast<int>(palette.size());
    s.colors.assign(palette.begin(), palette.end());
    s.fonts = session::ui::InstalledFixedFonts();
    session::SessionRecord r;
    session::LoadDefaultSession(r);
    session::SetText(r.notes, "Screenshots of the editor");
    session::SetText(r.dialNumber, "555-0100");
    // Each filter is cleared and then given a few checked cells so the pictures show some ticks.
    // Capture cell 32 is the Bit Eight box.
    r.captureFilter = {};
    for (int c : {0, 7, 13, 32})
        r.captureFilter[c] = 1;
    r.displayFilter = {};
    for (int c : {0, 8, 27})
        r.displayFilter[c] = 1;
    const std::vector<session::PhoneEntry> entries{
        session::PhoneEntry::Make("Northwind Data", "Ada Moreau", "555-0142"),
        session::PhoneEntry::Make("Harbour BBS", "Sysop", "555-0199")};
    // An empty file name is passed, so the editor works on an untitled session.
    session::SessionEditor editor(r, "", entries, s);

    dialogs::BuiltDialog d(*dialogs::builtInDialog("DISPLAY"), &editor);
    d.show();
    settle();
    // Clicks the control with this id only if it is a button. Any other widget is left alone.
    auto click = [&](int id) {
        if (auto* b = qobject_cast<QAbstractButton*>(d.widget(id))) b->click();
    };
    struct Page {
        int id;
        const char* name;
    };
    bool ok = true;
    // Each page button is clicked before the whole dialog is grabbed. Each custom control is also
    // grabbed alone while the page that shows it is current.
    for (const Page& p :
         {Page{ids::SessionPage, "session"}, Page{ids::CommPage, "comm-port"},
          Page{ids::ModemPage, "modem"}, Page{ids::TermPage, "terminal"},
          Page{ids::CapturePage, "capture"}, Page{ids::AsciiPage, "ascii-send"},
          Page{ids::FkeyPage, "function-keys"}, Page{ids::DisplayPage, "display"}}) {
        click(p.id);
        ok &= save(&d, docs, std::string("editor-") + p.name + suffix);
        if (p.id == ids::CapturePage)
            ok &= save(d.widget(ids::CaptureFilter), docs, "control-capfilt" + suffix);
        if (p.id == ids::TermPage)
            ok &= save(d.widget(ids::DisplayFilter), docs, "control-termfilt" + suffix);
        if (p.id == ids::DisplayPage)
            ok &= save(d.widget(ids::ColorControl), docs, "control-color" + suffix);
    }
    // The Phone and PC-to-PC session types are grabbed last, after every terminal page.
    click(ids::Phone);
    ok &= save(&d, docs, "editor-phone" + suffix);
    click(ids::PcToPc);
    ok &= save(&d, docs, "editor-pctopc" + suffix);
    // The temporary directory is removed, and the exit status is 0 only when every save succeeded.
    std::filesystem::remove_all(shots);
    return ok ? 0 : 1;
}
