#pragma once
// Answers the next modal window from inside its event loop: a zero-interval
// timer looks for the active modal widget and hands it to the action once.
// The action must close it; should it not, the window is closed after a
// bounded number of further looks and the test fails. Without a modal window
// (nothing was shown) the action never runs.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action) : action_(std::move(action)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    // Whether a modal window was seen.
    bool Seen() const { return answered_; }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!answered_) {
            answered_ = true;
            seen_ = modal;
            action_(modal);
            return;
        }
        if (modal == seen_ && ++looks_ > 1000) {
            ADD_FAILURE() << "the modal window was left open";
            modal->close();
        }
    }

    std::function<void(QWidget*)> action_;
    QTimer timer_;
    QWidget* seen_ = nullptr;
    bool answered_ = false;
    int looks_ = 0;
};

// Hands every modal window shown while it lives to the action, once each, from inside the
// window's event loop. The action must answer it.
class EveryModalAnswer {
public:
    explicit EveryModalAnswer(std::function<void(QWidget*)> action) : action_(std::move(action)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_)
            return;
        last_ = modal;
        action_(modal);
    }

    std::function<void(QWidget*)> action_;
    QTimer timer_;
    // A window freed clears it, so a new one at the same address is seen.
    QPointer<QWidget> last_;
};
