/*
 * Hands out the process-wide time source and converts local date-times to and from a packed 32-bit
 * value. CurrentClock reads one atomic pointer and falls back to a static system clock while that
 * pointer is null. Both packing functions split their input into calendar fields and meet in
 * PackFields, which applies the year limits. Unpacking clamps the month, day and time fields
 * instead, so no bit pattern gives an invalid date or time.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace {

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

// Null stands for the system clock. The release store pairs with the acquire load, so a thread
// that sees a new pointer also sees the clock object fully built.
std::atomic<Clock*> installed_clock{nullptr};

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

Clock::~Clock() = default;

QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::MSecsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

Clock& CurrentClock() {
    Clock* clock = installed_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TheSystemClock();
}

void SetCurrentClock(Clock* clock) { installed_clock.store(clock, std::memory_order_release); }

namespace {

constexpr quint32 kFirstPacked = (1u << 5 | 1u) << 16;

quint32 PackFields(int year, int month, int day, int hour, int minute, int second) {
    if (year < kFirstYear)
        return kFirstPacked;
    if (year > kLastYear)
        return quint32((kLastYear - kFirstYear) << 9 | 12 << 5 | 31) << 16 | quint32(23 << 11 | 59 << 5 | 29);
    // 2024-03-05 14:07:09 gives date 44 << 9 | 3 << 5 | 5 = 22629 and time 14 << 11 | 7 << 5 | 4 =
    // 28900. With the date in the high half, packed values compare in time order.
    const quint32 packed_date = quint32((year - kFirstYear) << 9 | month << 5 | day);
    const quint32 packed_time = quint32(hour << 11 | minute << 5 | second / 2);
    return packed_date << 16 | packed_time;
}

}  // namespace

quint32 PackFileDateTime(const QDateTime& local) {
    if (!local.isValid())
        return kFirstPacked;
    const QDate date = local.date();
    const QTime time = local.time();
    return PackFields(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

quint32 PackFileTime(qint64 seconds_since_epoch) {
    // A scan packs each file's time several times over (its key, its facts, its
    // date text): the last answer of this thread is kept.
    thread_local qint64 last_seconds = 0;
    thread_local quint32 last_packed = 0;
    // Zero seconds is a real time, so a flag tells whether anything is remembered yet.
    thread_local bool last_valid = false;
    if (last_valid && seconds_since_epoch == last_seconds)
        return last_packed;
    const std::time_t seconds = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return kFirstPacked;
    // A leap second packs as the second before it, as Qt gives it.
    last_packed = PackFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             std::min(local.tm_sec, 59));
    last_seconds = seconds_since_epoch;
    last_valid = true;
    return last_packed;
}

QDate UnpackFileDate(quint32 packed) {
    const int packed_date = int(packed >> 16);
    const int year = kFirstYear + (packed_date >> 9);
    // The month must be clamped before the day, whose upper limit depends on it: month 13 becomes
    // 12, and day 31 of month 4 becomes 30.
    const int month = std::clamp((packed_date >> 5) & 0x0F, 1, 12);
    const int day = std::clamp(packed_date & 0x1F, 1, QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

QTime UnpackFileTime(quint32 packed) {
    const int packed_time = int(packed & 0xFFFF);
    const int hour = std::min(packed_time >> 11, 23);
    const int minute = std::min((packed_time >> 5) & 0x3F, 59);
    // Five bits doubled can reach 62; 58 is the largest even second of a minute.
    const int second = std::min((packed_time & 0x1F) * 2, 58);
    return QTime(hour, minute, second);
}

QDateTime UnpackFileDateTime(quint32 packed) {
    return QDateTime(UnpackFileDate(packed), UnpackFileTime(packed));
}
