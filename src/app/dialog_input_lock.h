// DISABLE( from a macro: while on, the program's own dialogs ignore the user's mouse and
// keys, so the macro can work them with SENDKEY( (whose keys are not the user's) without
// the user getting in its way. The macro's own dialogs and the main window stay usable.
#pragma once
#include <QObject>

namespace telvora::app {

class DialogInputLock : public QObject {
public:
    void setLocked(bool on);
    bool locked() const { return locked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool locked_ = false;
};

} // namespace telvora::app
