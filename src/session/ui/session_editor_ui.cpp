/*
 * Makes the three custom controls known to the dialog builder, measures the installed fixed-pitch
 * fonts for the editor, and runs the "DISPLAY" template over a SessionEditor procedure.
 * RunSessionEditor registers the controls before building the template, so the template's custom
 * classes can be found.
 */
#include "session/ui/session_editor_ui.h"

#include "dialogs/ui/built_dialog.h"
#include "session/ui/color_control.h"
#include "session/ui/filter_control.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace telvora::session::ui {

void RegisterSessionControls() {
    // Each factory ignores the template and builds a new widget under parent; the class names
    // match the object names the widgets give themselves.
    dialogs::registerControlClass("capfilt", [](QWidget* parent, const dialogs::ControlTemplate&) {
        return new FilterControl(FilterKind::Capture, parent);
    });
    dialogs::registerControlClass("termfilt", [](QWidget* parent, const dialogs::ControlTemplate&) {
        return new FilterControl(FilterKind::Display, parent);
    });
    dialogs::registerControlClass("color", [](QWidget* parent, const dialogs::ControlTemplate&) {
        return new ColorControl(parent);
    });
}

namespace {

// Cell heights in pixels offered for every scalable face.
constexpr int kPixelHeights[] = {10, 12, 14, 16, 18, 20, 24, 28, 32};

FontFace FaceOf(const QString& family) {
    FontFace face;
    face.name = family.toStdString();
    face.charset = 0;
    // Each of the nine heights adds one size, in order, with the width of 'M' and the line height
    // at that pixel size; charset is always 0.
    for (int h : kPixelHeights) {
        QFont f(family);
        f.setPixelSize(h);
        const QFontMetrics m(f);
        face.sizes.push_back({m.horizontalAdvance(QLatin1Char('M')), m.height()});
    }
    return face;
}

} // namespace

std::vector<FontFace> InstalledFixedFonts() {
    // The family the desktop's monospace choice resolves to, not its alias.
    const QString standard =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    std::vector<FontFace> faces{FaceOf(standard)};
    for (const QString& family : QFontDatabase::families()) {
        // The standard face is already first, so it is skipped here to avoid listing it twice;
        // private and proportional families are left out.
        if (family == standard || QFontDatabase::isPrivateFamily(family) ||
            !QFontDatabase::isFixedPitch(family))
            continue;
        faces.push_back(FaceOf(family));
    }
    return faces;
}

int RunSessionEditor(SessionEditor& editor, QWidget* parent) {
    RegisterSessionControls();
    const auto t = dialogs::builtInDialog("DISPLAY");
    // Without the template nothing is built and -1 is returned; otherwise the result of the
    // dialog's run.
    if (!t) return -1;
    dialogs::BuiltDialog d(*t, &editor, parent);
    // Closing the window is Exit: unsaved changes are asked about, never dropped.
    d.setCloseAsksProcedure(true);
    return d.run();
}

} // namespace telvora::session::ui
