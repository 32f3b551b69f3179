#include "library/EventLog.h"
#include "library/TextHelpers.h"

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <cstring>
#include <exception>

QString EventLogPath;
QString VersionText;

namespace {

std::function<QString()> focus_provider;
bool writing = false;

// The log stays open between calls: each line is one size test of the open
// file and one write. A log deleted or replaced behind the writer's back (or
// a new EventLogPath) is opened afresh by the next line.
struct OpenLog {
    QString path;
    AppendFile file;
};
// Never destroyed, so that a line written while the program's statics go
// away still finds it; the system closes the file at the end.
std::optional<OpenLog>& open_log = *new std::optional<OpenLog>();

// The lines of the open batches not written yet, all for open_log's file, which
// held batch_base bytes before them; kept since the oldest of them was made.
int batch_depth = 0;
QByteArray& batch_lines = *new QByteArray();
qint64 batch_base = 0;
qint64 batch_since = 0; // milliseconds since 1970
// The log was shortened within the batch: batch_lines is the whole log, to replace
// the file at batch_path, and batch_base is 0.
bool batch_whole = false;
QString& batch_path = *new QString();
// Of a whole log in batch_lines, the bytes at its end that are this batch's own lines.
qsizetype batch_new_bytes = 0;

// Lines are kept (possibly none, after a shortening within the batch).
bool BatchPending() {
    return batch_whole || !batch_lines.isEmpty();
}

// Writes the kept lines to the log, opened afresh when it was deleted or replaced
// meanwhile; lost when that fails. The memory stays for the next batch.
void WriteKept() {
    if (batch_whole) {
        batch_whole = false;
        open_log.reset(); // the shortened log is a new file
        try {
            WriteFileAtomically(batch_path, batch_lines, DiskWait::NoDiskWait);
        } catch (const std::exception& error) {
            // The file is as it was before the batch: its own lines still go on its end.
            qWarning("Event log not shortened: %s", error.what());
            AppendFile file(batch_path);
            if (file.IsOpen())
                file.Append(QByteArrayView(batch_lines).last(batch_new_bytes));
        }
        batch_lines.resize(0);
        return;
    }
    if (batch_lines.isEmpty())
        return;
    if (open_log && !open_log->file.CurrentSize())
        open_log = OpenLog{open_log->path, AppendFile(open_log->path)};
    if (open_log && !open_log->file.Append(batch_lines))
        open_log.reset();
    batch_lines.resize(0);
}

// Without an event loop the lines wait for the next line past the interval or the batch's end.
void StartFlushTimer() {
    QCoreApplication* const app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QTimer::singleShot(EventLogFlushMSecs, app, [] { FlushEventLog(); });
}

QString HeaderPrefix() {
    const QDateTime now = CurrentClock().Now();
    const QLocale locale = QLocale();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1String("  ") +
           locale.toString(now.time(), LongTimeFormat(locale)) + QLatin1String("  ") + VersionText +
           QLatin1Char(' ');
}

// What the shortening keeps of the log's bytes: its lines as the older reader saw
// them (CR LF, LF and a lone CR each end a line, and a final line end adds no empty
// line) without the first half of them plus one, each ended by CR LF.
QByteArray KeptLines(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    const char* const data = bytes.data();
    struct Line {
        qsizetype text_end; // where its line end begins
        qsizetype next;     // where the next line begins
    };
    // The next CR and LF at or behind a place, each looked for by memchr only once
    // it is passed: a pass over the lines goes from place to place forward.
    struct Next {
        char c;
        qsizetype at = -1;
        qsizetype From(const char* text, qsizetype from, qsizetype end) {
            if (at < from) {
                const void* found = std::memchr(text + from, c, size_t(end - from));
                at = found ? static_cast<const char*>(found) - text : end;
            }
            return at;
        }
    };
    Next cr{'\r'}, lf{'\n'};
    auto line_at = [&](qsizetype from) -> Line {
        const qsizetype i = qMin(cr.From(data, from, size), lf.From(data, from, size));
        if (i >= size)
            return {size, size};
        if (data[i] == '\n')
            return {i, i + 1};
        return {i, i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1};
    };
    // Each pass starts again from the log's beginning or from a place already passed.
    auto new_pass = [&] { cr.at = lf.at = -1; };
    qsizetype count = 0;
    for (qsizetype at = 0; at < size; at = line_at(at).next)
        ++count;
    const qsizetype drop = qMin(count / 2 + 1, count);
    new_pass();
    qsizetype start = 0;
    for (qsizetype line = 0; line < drop; ++line)
        start = line_at(start).next;
    QByteArray kept;
    // Each kept line grows by one byte at most (a lone CR or LF becomes CR LF).
    kept.reserve(size - start + (count - drop));
    new_pass();
    for (qsizetype at = start; at < size;) {
        const Line line = line_at(at);
        kept.append(data + at, line.text_end - at);
        kept.append("\r\n", 2);
        at = line.next;
    }
    return kept;
}

// Reads the whole file at path into bytes; false when it cannot be opened.
bool ReadLog(const QString& path, QByteArray& bytes) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    bytes.resize(0);
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + qMax<qsizetype>(in.size() - at, 0) + 4096);
        const qint64 got = in.read(bytes.data() + at, bytes.size() - at);
        bytes.resize(at + qMax<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    return true;
}

// Drops the first half of the lines plus one. A failure leaves the log as it
// was; it is reported on the console only, never through the log itself.
void ShortenLog(const QString& path) {
    // Read into memory kept from one shortening to the next: a log shortened every
    // thousand lines would otherwise take fresh memory for each reading.
    static QByteArray& bytes = *new QByteArray();
    if (!ReadLog(path, bytes))
        return;
    try {
        // Shortened about every thousand lines: not waited for, as the lines are not.
        WriteFileAtomically(path, KeptLines(bytes), DiskWait::NoDiskWait);
    } catch (const std::exception& error) {
        qWarning("Event log not shortened: %s", error.what());
    }
}

// Within a batch the log is shortened in memory, the file being replaced once, when
// the kept lines are written: a scan passes the limit every thousand lines or so.
// False when the log cannot be read; it is then shortened on disk.
bool ShortenKept(const QString& path) {
    if (!batch_whole) {
        static QByteArray& bytes = *new QByteArray();
        if (!ReadLog(path, bytes))
            return false;
        batch_new_bytes = batch_lines.size();
        bytes.append(batch_lines);
        batch_lines.swap(bytes);
        batch_whole = true;
        batch_path = path;
        batch_base = 0;
    }
    batch_lines = KeptLines(batch_lines);
    // Lines are dropped from the front, and the batch's own already end in CR LF.
    batch_new_bytes = qMin(batch_new_bytes, batch_lines.size());
    return true;
}

// The line's bytes in UTF-8 with its line end: carriage returns become blanks, and
// the line is cut at EventLogLineMax characters (not inside a letter), so that one
// huge message cannot push the log over its limit and so erase the lines before it.
// The bytes live in a buffer kept from line to line, valid until the next call.
QByteArrayView EncodeLine(QStringView prefix, QStringView message) {
    static QByteArray& bytes = *new QByteArray();
    const qsizetype whole = prefix.size() + message.size();
    const auto at = [&](qsizetype i) { return i < prefix.size() ? prefix[i] : message[i - prefix.size()]; };
    const qsizetype length =
        whole <= EventLogLineMax ? whole : at(EventLogLineMax - 1).isHighSurrogate() ? EventLogLineMax - 1 : EventLogLineMax;
    // The common line: each character is its own byte, tested as it is copied.
    bytes.resize(length + 2);
    char* out = bytes.data();
    bool ascii = true;
    const QStringView parts[] = {prefix.first(qMin(prefix.size(), length)),
                                 message.first(qMax<qsizetype>(length - prefix.size(), 0))};
    for (const QStringView part : parts) {
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            ascii &= u < 0x80;
            *out++ = u == u'\r' ? ' ' : char(u);
        }
    }
    if (ascii) {
        out[0] = '\r';
        out[1] = '\n';
        return bytes;
    }
    QString line = prefix.toString();
    line.append(message);
    line.truncate(length);
    bytes = line.replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8() + "\r\n";
    return bytes;
}

qint64 LogSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

}  // namespace

void WriteEventLog(const QString& message, bool header) {
    if (EventLogPath.isEmpty() || writing)
        return;
    writing = true;
    const QString path = EventLogPath;
    if (open_log && open_log->path != path) {
        WriteKept();
        open_log.reset();
    }
    // Kept lines count where they will be, so that the log is shortened before the
    // same line as without a batch.
    std::optional<qint64> size;
    if (BatchPending())
        size = batch_base + batch_lines.size();
    else if (open_log)
        size = open_log->file.CurrentSize();
    if (!size) {
        open_log.reset();
        size = LogSize(path);
    }
    if (*size > EventLogSizeLimit) {
        if (batch_depth == 0 || !BatchPending() || !ShortenKept(path)) {
            WriteKept();
            open_log.reset();  // the shortened log is a new file
            ShortenLog(path);
        }
    }
    if (!open_log) {
        AppendFile file(path);
        if (file.IsOpen())
            open_log = OpenLog{path, std::move(file)};
    }
    if (open_log) {
        const QString prefix = header ? HeaderPrefix() + (focus_provider ? focus_provider() : QString()) : QString();
        const QByteArrayView line = EncodeLine(prefix, message);
        if (batch_depth == 0) {
            if (!open_log->file.Append(line))
                open_log.reset();
        } else {
            const qint64 now = CurrentClock().MSecsSinceEpoch();
            if (!BatchPending()) {
                batch_base = open_log->file.CurrentSize().value_or(0);
                batch_since = now;
                StartFlushTimer();
            }
            batch_lines.append(line);
            if (batch_whole)
                batch_new_bytes += line.size();
            // A clock set back counts as the interval passed.
            if (now - batch_since >= EventLogFlushMSecs || now < batch_since)
                WriteKept();
        }
    }
    writing = false;
}

EventLogBatch::EventLogBatch() {
    ++batch_depth;
}

EventLogBatch::~EventLogBatch() {
    if (--batch_depth == 0)
        FlushEventLog();
}

void FlushEventLog() {
    if (writing)
        return;
    WriteKept();
}

void SetEventLogFocusProvider(std::function<QString()> provider) {
    focus_provider = std::move(provider);
}

QString MakeFocusPart(const QString& window_name, const std::optional<QString>& focused_control) {
    if (window_name.isEmpty())
        return {};
    QString part = window_name;
    if (focused_control)
        part += QLatin1String(" - ") + *focused_control;
    return part + QLatin1String(" : ");
}

QString MakeVersionText(const QString& file_version) {
    // Built from the numbers, so a third number of any length drops whole.
    const QStringList numbers = file_version.split(QLatin1Char('.'));
    if (numbers.size() < 4)
        return file_version;
    return numbers[0] + QLatin1Char('.') + numbers[1] + QLatin1Char(' ') + numbers.mid(3).join(QLatin1Char('.'));
}
