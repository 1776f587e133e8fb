// Opens a PictureWindow for each picture the terminal's store opens and repaints it as
// rows arrive. Refusals (no free slot, no window) go to onRefused with their message
// number, for the owner's message box.
//
//   PictureWindows windows(terminal.pictures(), mainWindow);
//   windows.onRefused = [&](int message) { host.messageBox(BoxKind::Ok, message, ""); };
#pragma once
#include "terminal/picture_store.h"
#include "terminal/ui/picture_window.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

namespace telvora::terminal::ui {

class PictureWindows : public QObject, private PictureListener {
    Q_OBJECT
public:
    PictureWindows(PictureStore& store, QWidget* owner = nullptr);
    ~PictureWindows() override;

    std::function<void(int message)> onRefused;
    PictureWindow* window(int slot) const;

private:
    bool pictureOpened(int slot) override;
    void pictureChanged(int slot) override;
    void pictureRefused(int message) override;

    PictureStore& store_;
    QWidget* owner_;
    std::array<QPointer<PictureWindow>, PictureStore::kSlots> windows_;
};

} // namespace telvora::terminal::ui
