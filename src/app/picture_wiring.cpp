#include "app/picture_wiring.h"

#include "base/string_table.h"
#include "shell/ui/main_window.h"

#include <QPointer>
#include <QTimer>

namespace telvora::app {

PictureWiring::PictureWiring(shell::MainWindow& window, terminal::Terminal& terminal)
    : windows_(terminal.pictures(), &window) {
    windows_.onRefused = [w = QPointer<shell::MainWindow>(&window)](int message) {
        // Not from inside the receive pass: a modal box there would run the line's events.
        QTimer::singleShot(0, w, [w, message] {
            if (w) w->messageBox(base::BoxKind::Ok, message, base::lineBreaks(base::str(message)));
        });
    };
}

} // namespace telvora::app
