#pragma once
// The clock seam: everything that asks for the date or time asks CurrentClock(), so tests
// can fix it. Also the packed file date-time that record keys and cache stamps use.
#include <QDateTime>
#include <QtGlobal>

class Clock {
public:
    virtual ~Clock();
    // The current local date and time. Any thread.
    virtual QDateTime Now() const = 0;
    // The same instant in milliseconds since 1970 (UTC); for measuring intervals.
    virtual qint64 MSecsSinceEpoch() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    QDateTime Now() const override;
    // Without the local time zone, which the system looks up afresh at every local time.
    qint64 MSecsSinceEpoch() const override;
};

// A clock that stands still until told otherwise. Set and advance it from one thread only.
class FakeClock : public Clock {
public:
    explicit FakeClock(const QDateTime& now) : now_(now) {}
    QDateTime Now() const override { return now_; }
    qint64 MSecsSinceEpoch() const override { return now_.toMSecsSinceEpoch(); }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceMSecs(qint64 msecs) { now_ = now_.addMSecs(msecs); }
    void AdvanceSecs(qint64 secs) { now_ = now_.addSecs(secs); }

private:
    QDateTime now_;
};

// The process-wide clock: a SystemClock unless a test installed another.
// SetCurrentClock(nullptr) restores the system clock. The caller keeps ownership and keeps
// the clock alive while it is installed. Any thread may read; install from one thread.
Clock& CurrentClock();
void SetCurrentClock(Clock* clock);

// Packed local date-time of a file: date in the high 16 bits
// ((year - 1980) << 9 | month << 5 | day), time in the low 16 bits
// (hour << 11 | minute << 5 | second / 2). Seconds are kept to even values (rounded down),
// milliseconds dropped. The form holds 1980-01-01 00:00:00 to 2107-12-31 23:59:58: an
// earlier time packs as the first of these, a later one as the last, and an invalid
// QDateTime as the first. The time is taken as it stands (local time), never converted.
quint32 PackFileDateTime(const QDateTime& local);
// The same for seconds since 1970 UTC, in the local time zone as last set (Qt sets
// it again at each local-time conversion); saves a look at the zone file per call.
quint32 PackFileTime(qint64 seconds_since_epoch);

// The inverse, as a local QDateTime. Fields out of range (month 0 or 13, day 31 of April,
// hour 24, minute 60, second 60) are clamped into their month or day, so every value
// gives a valid date-time. Pack(Unpack(v)) == v for every v that Pack can give.
QDateTime UnpackFileDateTime(quint32 packed);
// Its date and its time alone, without a local-time conversion.
QDate UnpackFileDate(quint32 packed);
QTime UnpackFileTime(quint32 packed);
