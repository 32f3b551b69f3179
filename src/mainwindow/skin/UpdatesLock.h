#pragma once
// Screen updates of a widget held still until the end of a scope, also when a step
// throws. User-interface thread only.
#include <QWidget>

class UpdatesLock {
public:
    explicit UpdatesLock(QWidget& widget) : widget_(widget), was_(widget.updatesEnabled()) {
        widget_.setUpdatesEnabled(false);
    }
    ~UpdatesLock() { widget_.setUpdatesEnabled(was_); }
    UpdatesLock(const UpdatesLock&) = delete;
    UpdatesLock& operator=(const UpdatesLock&) = delete;

private:
    QWidget& widget_;
    bool was_;
};
