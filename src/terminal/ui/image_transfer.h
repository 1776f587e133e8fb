// How the terminal's pixels reach an X server; chosen before the application object exists.
#pragma once
#include <QtGlobal>

namespace telvora::terminal::ui {

// Through shared memory every paint first waits for the server to finish the one before (a
// round trip); the terminal paints a few cells per echoed key, which are cheaper sent as
// plain image requests. A user who sets the variable keeps their choice.
inline void preferPlainImageRequests() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace telvora::terminal::ui
