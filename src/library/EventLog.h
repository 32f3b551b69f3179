#pragma once
// The program's event log "EventLog.txt": one line per call, kept below
// 150000 bytes by dropping its older half. User-interface thread only.
#include <QString>
#include <functional>
#include <optional>

// Full path of the log; while empty, WriteEventLog does nothing.
extern QString EventLogPath;
// The program's version text ("4.1 313"); empty until the start sets it.
extern QString VersionText;

// The size above which the log loses its older half before the next line.
inline constexpr qint64 EventLogSizeLimit = 150000;
// The most characters one call writes (line end not counted); the rest is cut off.
inline constexpr int EventLogLineMax = 1000;

// Appends one line ended by CR LF, in UTF-8. With header, the line is the date
// (locale's short format), two blanks, the time (locale's long format), two
// blanks, VersionText, a blank, the focus part and the message; without, the
// message alone. Carriage returns in the message become blanks; line feeds
// stay. Never throws and never reports: a line that cannot be written is lost.
// A call made while another is running (from inside the logger) is dropped.
// While an EventLogBatch is open, the line is kept in memory instead (see there).
void WriteEventLog(const QString& message, bool header = true);

// The longest a kept line waits for the file: a kill during a batch loses at
// most the lines of about this last half second.
inline constexpr int EventLogFlushMSecs = 500;

// Open while a step writes many lines (a line per file of a music scan): its lines
// are kept and written together, at the batch's end, by the first line written
// when the oldest kept line is EventLogFlushMSecs old, by the timer the first kept
// line starts (with an application running), and by FlushEventLog; the log is
// shortened meanwhile in memory, and the file then replaced once. The file then
// holds what unbatched calls would have left in it. Batches nest; the outermost
// one's end writes. User-interface thread only.
class EventLogBatch {
public:
    EventLogBatch();
    ~EventLogBatch();
    EventLogBatch(const EventLogBatch&) = delete;
    EventLogBatch& operator=(const EventLogBatch&) = delete;
};

// Writes the kept lines now: before the log is read or copied, at power-down, and
// as the timer's tick.
void FlushEventLog();

// Returns the focus part of a header line; called for every header line. The
// main window installs one that names the active window and its focused
// control (MakeFocusPart); without a provider the part is empty.
void SetEventLogFocusProvider(std::function<QString()> provider);

// Focus part for an active window named window_name whose focused control, if
// it has one, is named *focused_control: "Window - Control : ", or "Window : "
// without a focused control, or empty when the window's name is empty.
QString MakeFocusPart(const QString& window_name, const std::optional<QString>& focused_control);

// Version text from a four-number file version: the first two numbers, a blank
// and the fourth ("4.1.0.313" and "4.1.12.313" -> "4.1 313"). A text of fewer
// than four numbers is returned unchanged.
QString MakeVersionText(const QString& file_version);
