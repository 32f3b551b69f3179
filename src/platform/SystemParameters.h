#pragma once
// System parameters the player changes for the length of a run and puts back: the screen
// saver, low-power and power-off switches, font smoothing and the system beep; the desktop
// work area; and the local time. This desktop has no such switches for a program to turn,
// so they live here, in memory: a value read after a set answers what was set, and
// Restore puts back the values found at the start. Nothing is broadcast or stored.
#include <QDateTime>
#include <QRect>
#include <QString>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

enum class SystemSwitch { ScreenSaverActive, LowPowerActive, PowerOffActive, FontSmoothing, Beep };

class SystemParameters {
public:
    // Starts with every switch on, as a desktop ships, except where found gives the value
    // (tests). User-interface thread only.
    explicit SystemParameters(std::initializer_list<std::pair<SystemSwitch, bool>> found = {});

    bool Get(SystemSwitch which) const;
    void Set(SystemSwitch which, bool on);
    // Every switch back to the value it had when this object was made.
    void Restore();

    // The primary screen's area without panels and docks, in pixels; an empty rectangle
    // when there is no screen (no QGuiApplication).
    QRect WorkArea() const;
    // The primary screen's whole area; an empty rectangle when there is no screen.
    QRect ScreenArea() const;
    // From now on both answer these areas in place of the screen's (a screen of a given size).
    void SetScreen(const QRect& screen, const QRect& work_area);

    // Refused, always: the player never changes the computer's clock. Returns false and puts
    // a reason for the log into *reason when given. The time asked for is kept for
    // LastLocalTimeRequest.
    bool SetLocalTime(const QDateTime& local, QString* reason = nullptr);
    std::optional<QDateTime> LastLocalTimeRequest() const { return last_time_request_; }

private:
    static constexpr std::size_t kCount = 5;
    std::array<bool, kCount> found_{};
    std::array<bool, kCount> current_{};
    std::optional<QDateTime> last_time_request_;
    std::optional<std::pair<QRect, QRect>> screen_;
};

// The process-wide parameters, made on first use, unless a test installed others.
// SetCurrentSystemParameters(nullptr) goes back to them. The caller keeps ownership and keeps
// the object alive while it is installed. User-interface thread.
SystemParameters& CurrentSystemParameters();
void SetCurrentSystemParameters(SystemParameters* parameters);
