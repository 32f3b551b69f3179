/*
 * Holds each switch twice, as found at construction and as it stands now: Set writes only the
 * second, and Restore copies the first over it. Areas come from the live primary screen until
 * SetScreen fixes both. Callers share one object through CurrentSystemParameters, which prefers an
 * installed one.
 */
#include "platform/SystemParameters.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

std::size_t Index(SystemSwitch which) {
    return static_cast<std::size_t>(which);
}

SystemParameters*& Installed() {
    static SystemParameters* installed = nullptr;
    return installed;
}

}  // namespace

SystemParameters::SystemParameters(std::initializer_list<std::pair<SystemSwitch, bool>> found) {
    found_.fill(true);
    // A switch listed twice keeps its last value.
    for (const auto& [which, on] : found)
        found_[Index(which)] = on;
    current_ = found_;
}

bool SystemParameters::Get(SystemSwitch which) const {
    return current_[Index(which)];
}

void SystemParameters::Set(SystemSwitch which, bool on) {
    current_[Index(which)] = on;
}

void SystemParameters::Restore() {
    current_ = found_;
}

namespace {

// The primary screen; null without a QGuiApplication or a screen.
const QScreen* PrimaryScreen() {
    // A plain QCoreApplication fails this cast as well, so a run without a user interface gets
    // null here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

}  // namespace

QRect SystemParameters::WorkArea() const {
    if (screen_)
        return screen_->second;
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect SystemParameters::ScreenArea() const {
    if (screen_)
        return screen_->first;
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry() : QRect();
}

void SystemParameters::SetScreen(const QRect& screen, const QRect& work_area) { screen_ = {screen, work_area}; }

bool SystemParameters::SetLocalTime(const QDateTime& local, QString* reason) {
    last_time_request_ = local;
    if (reason)
        *reason = "Setting the computer's clock to " + local.toString("yyyy-MM-dd hh:mm:ss") +
                  " was refused: the system time is never changed by this program";
    return false;
}

SystemParameters& CurrentSystemParameters() {
    // Constructed on the first call even while another object is installed; later calls reuse it
    // with whatever was set.
    static SystemParameters system;
    return Installed() ? *Installed() : system;
}

void SetCurrentSystemParameters(SystemParameters* parameters) {
    Installed() = parameters;
}
