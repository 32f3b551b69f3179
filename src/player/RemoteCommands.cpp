#include "player/RemoteCommands.h"

#include "common/RemoteProtocol.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Digits with an optional leading "-", held to 0..100; nullopt for anything else.
std::optional<int> Percent(const QString& text) {
    const QString number = text.trimmed();
    const bool negative = number.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(number).mid(negative ? 1 : 0);
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = std::min(value * 10 + (c.unicode() - '0'), 1000);
    }
    return negative ? 0 : std::min(value, 100);
}

// Takes the first c out of text; true when there was one.
bool TakeMark(QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    if (at < 0)
        return false;
    text.remove(at, 1);
    return true;
}

}  // namespace

RemoteCommand ParseCommandLine(const QString& line) {
    RemoteCommand command;
    QString text = line;
    command.ctrl = TakeMark(text, QLatin1Char('^'));
    command.alt = TakeMark(text, QLatin1Char('@'));
    command.shift = TakeMark(text, QLatin1Char('#'));
    text = text.toUpper().trimmed();
    using Kind = RemoteCommand::Kind;
    const auto with_percent = [&](Kind kind, int skip) {
        if (const std::optional<int> percent = Percent(text.mid(skip))) {
            command.kind = kind;
            command.percent = *percent;
        }
        return command;
    };
    if (text.startsWith(QLatin1String("VOL")))
        return with_percent(Kind::Volume, 3);
    if (text.startsWith(QLatin1String("POS")))
        return with_percent(Kind::Position, 3);
    if (text.startsWith(QLatin1String("LOADPL"))) {
        command.kind = Kind::LoadLists;
        command.prefix = text.mid(6).trimmed();
        return command;
    }
    for (const auto& [name, kind, on] : {std::tuple{"RN", Kind::Repeat, true}, std::tuple{"RF", Kind::Repeat, false},
                                         std::tuple{"SN", Kind::Shuffle, true}, std::tuple{"SF", Kind::Shuffle, false}}) {
        if (text == QLatin1String(name)) {
            command.kind = kind;
            command.on = on;
            return command;
        }
    }
    if (text.size() >= 2 && text.size() <= 3 && text.front() == QLatin1Char('F')) {
        const QString digits = text.mid(1);
        const bool number = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        const int f = number ? digits.toInt() : 0;
        if (f >= 1 && f <= 12 && text.at(1) != QLatin1Char('0')) {
            command.kind = Kind::Key;
            command.virtual_key = remote::kVirtualKeyF1 + f - 1;
            return command;
        }
    }
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
            (first >= QLatin1Char('0') && first <= QLatin1Char('9'))) {
            command.kind = Kind::Key;
            command.virtual_key = first.unicode();
        }
    }
    return command;
}

QStringList SplitCommandLines(const QByteArray& bytes, QStringList* skipped) {
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line(bytes.constData() + start, end - start);
        if (line.size() > kMaxCommandLineBytes) {
            if (skipped)
                skipped->append(DecodeTextLine(line.first(40)));
        } else {
            lines.append(DecodeTextLine(line));
        }
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

CommandFileInbox::CommandFileInbox(QString folder)
    : folder_(std::move(folder)), file_name_(QString::fromLatin1(remote::kCommandFile)) {}

bool CommandFileInbox::HasNew() const {
    return QFileInfo::exists(FilePath()) || QFileInfo::exists(TakenPath());
}

bool CommandFileInbox::ReadTaken(QStringList& lines, QString* error) {
    QFile file(TakenPath());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "Cannot read " + TakenPath() + ": " + file.errorString();
        return false;
    }
    if (offset_ > 0 && !file.seek(offset_)) {
        if (error)
            *error = "Cannot read " + TakenPath() + ": " + file.errorString();
        return false;
    }
    QByteArray bytes = file.read(kMaxTakeBytes);
    if (!file.atEnd()) {
        // Cut: a line cut in two is dropped with the rest, never run half.
        const qsizetype end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(end + 1);
    }
    if (bytes.isEmpty() && file.error() != QFile::NoError) {
        if (error)
            *error = "Cannot read " + TakenPath() + ": " + file.errorString();
        return false;
    }
    offset_ = std::max<qint64>(offset_, 0) + bytes.size();
    QStringList skipped;
    lines += SplitCommandLines(bytes, &skipped);
    if (error) {
        for (const QString& head : skipped)
            *error += (error->isEmpty() ? "" : "; ") + QStringLiteral("A command line too long was skipped: ") + head;
        if (!file.atEnd())
            *error += (error->isEmpty() ? "" : "; ") + QStringLiteral("The command file is too long: its rest was dropped");
    }
    if (!file.atEnd())
        offset_ = file.size();
    return true;
}

std::optional<QStringList> CommandFileInbox::Take(QString* error) {
    if (error)
        error->clear();
    QStringList lines;
    if (QFileInfo::exists(TakenPath())) {
        if (offset_ < 0) {
            if (error)
                *error = "A command file taken by an earlier run was dropped: " + TakenPath();
        } else if (!ReadTaken(lines, error)) {
            return std::nullopt;
        }
        if (!QFile::remove(TakenPath())) {
            if (error)
                *error = "Cannot remove " + TakenPath();
            return std::nullopt;
        }
        offset_ = -1;
    }
    if (!QFileInfo::exists(FilePath()))
        return lines;
    if (!QFile::rename(FilePath(), TakenPath())) {
        if (error)
            *error = "Cannot take over " + FilePath();
        // What came late into the old taken file is kept and runs now.
        return lines.isEmpty() ? std::nullopt : std::optional<QStringList>(lines);
    }
    offset_ = 0;
    QString read_error;
    if (!ReadTaken(lines, &read_error)) {
        if (error)
            *error = read_error;
        return lines.isEmpty() ? std::nullopt : std::optional<QStringList>(lines);
    }
    if (error && !read_error.isEmpty())
        *error += (error->isEmpty() ? "" : "; ") + read_error;
    return lines;
}
