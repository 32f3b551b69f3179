#include "platform/Clock.h"

#include <algorithm>
#include <atomic>

namespace {

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> installed_clock{nullptr};

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

Clock::~Clock() = default;

QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }

Clock& CurrentClock() {
    Clock* clock = installed_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TheSystemClock();
}

void SetCurrentClock(Clock* clock) { installed_clock.store(clock, std::memory_order_release); }

quint32 PackFileDateTime(const QDateTime& local) {
    const QDate date = local.date();
    const QTime time = local.time();
    if (!local.isValid() || date.year() < kFirstYear)
        return (1u << 5 | 1u) << 16;
    if (date.year() > kLastYear)
        return quint32((kLastYear - kFirstYear) << 9 | 12 << 5 | 31) << 16 | quint32(23 << 11 | 59 << 5 | 29);
    const quint32 packed_date = quint32((date.year() - kFirstYear) << 9 | date.month() << 5 | date.day());
    const quint32 packed_time = quint32(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    return packed_date << 16 | packed_time;
}

QDateTime UnpackFileDateTime(quint32 packed) {
    const int packed_date = int(packed >> 16);
    const int packed_time = int(packed & 0xFFFF);
    const int year = kFirstYear + (packed_date >> 9);
    const int month = std::clamp((packed_date >> 5) & 0x0F, 1, 12);
    const int day = std::clamp(packed_date & 0x1F, 1, QDate(year, month, 1).daysInMonth());
    const int hour = std::min(packed_time >> 11, 23);
    const int minute = std::min((packed_time >> 5) & 0x3F, 59);
    const int second = std::min((packed_time & 0x1F) * 2, 58);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}
