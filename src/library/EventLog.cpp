#include "library/EventLog.h"
#include "library/TextHelpers.h"

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QtGlobal>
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

QString HeaderPrefix() {
    const QDateTime now = CurrentClock().Now();
    const QLocale locale = QLocale();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1String("  ") +
           locale.toString(now.time(), LongTimeFormat(locale)) + QLatin1String("  ") + VersionText +
           QLatin1Char(' ');
}

// Lines of the file as the older reader saw them: CR LF, LF and a lone CR each
// end a line, and a final line end adds no empty line.
QList<QByteArray> SplitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes.mid(start));
    return lines;
}

// Drops the first half of the lines plus one. A failure leaves the log as it
// was; it is reported on the console only, never through the log itself.
void ShortenLog(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = SplitLines(in.readAll());
    in.close();
    const qsizetype drop = qMin(lines.size() / 2 + 1, lines.size());
    lines.remove(0, drop);
    QByteArray kept;
    for (const QByteArray& line : lines)
        kept += line + "\r\n";
    try {
        WriteFileAtomically(path, kept);
    } catch (const std::exception& error) {
        qWarning("Event log not shortened: %s", error.what());
    }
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
    if (open_log && open_log->path != path)
        open_log.reset();
    std::optional<qint64> size = open_log ? open_log->file.CurrentSize() : std::nullopt;
    if (!size) {
        open_log.reset();
        size = LogSize(path);
    }
    if (*size > EventLogSizeLimit) {
        open_log.reset();  // the shortened log is a new file
        ShortenLog(path);
    }
    if (!open_log) {
        AppendFile file(path);
        if (file.IsOpen())
            open_log = OpenLog{path, std::move(file)};
    }
    if (open_log) {
        QString line;
        if (header)
            line = HeaderPrefix() + (focus_provider ? focus_provider() : QString());
        line += QString(message).replace(QLatin1Char('\r'), QLatin1Char(' '));
        // One huge message must not push the log over its limit and so erase the lines before it.
        if (line.size() > EventLogLineMax)
            line.truncate(line[EventLogLineMax - 1].isHighSurrogate() ? EventLogLineMax - 1 : EventLogLineMax);
        if (!open_log->file.Append(line.toUtf8() + "\r\n"))
            open_log.reset();
    }
    writing = false;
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
