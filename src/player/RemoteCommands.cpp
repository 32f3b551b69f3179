/*
 * Turns the bytes of the command file into lines, and single lines into commands. Take first
 * finishes the file taken at an earlier poll, then renames a new one and reads it through
 * ReadTaken, which feeds pieces to a LineSplitter and moves offset_ on only when the whole read
 * succeeded. offset_ is the state kept between polls and tells how far the taken file has been
 * read. ParseCommandLine is separate and keeps no state: it takes the modifier marks out, then
 * tries the command words before the plain keys.
 */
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
        // Capping at 1000 in each round keeps a long number from overflowing: 99999 goes 9, 99,
        // 999, 1000, 1000 and ends as 100.
        value = std::min(value * 10 + (c.unicode() - '0'), 1000);
    }
    // A negative number is held to 0 whatever its digits, but they were still checked, so "-5"
    // gives 0 and "-x" gives nothing.
    return negative ? 0 : std::min(value, 100);
}

// Takes the first c out of text; true when there was one.
bool TakeMark(QString& text, QChar c) {
    // Only the first mark goes. "^^A" leaves "^A", which matches no command, so the kind stays
    // Nothing with ctrl set.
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
    // Without a valid number the command goes back as Nothing and is not tried as a key: "VOLX"
    // does not press V.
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
        // A bare "LOADPL" is still LoadLists, with an empty prefix.
        command.prefix = text.mid(6).trimmed();
        return command;
    }
    for (const auto& [name, kind, on] : {std::tuple{"RN", Kind::Repeat, true}, std::tuple{"RF", Kind::Repeat, false},
                                         std::tuple{"SN", Kind::Shuffle, true}, std::tuple{"SF", Kind::Shuffle, false}}) {
        // The whole text must match; "RNX" goes on to the key test below and gives the key R.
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
        // "F10" gives the tenth function key. "F0", "F05" and "F13" fail here and fall through to
        // the plain key F.
        if (f >= 1 && f <= 12 && text.at(1) != QLatin1Char('0')) {
            command.kind = Kind::Key;
            command.virtual_key = remote::kVirtualKeyF1 + f - 1;
            return command;
        }
    }
    if (!text.isEmpty()) {
        // Only the first character counts, so "PLAY" is the key P. For these letters and digits
        // the character code equals the virtual-key code.
        const QChar first = text.front();
        if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
            (first >= QLatin1Char('0') && first <= QLatin1Char('9'))) {
            command.kind = Kind::Key;
            command.virtual_key = first.unicode();
        }
    }
    return command;
}

namespace {

// Cuts bytes given in pieces into lines at CR LF, LF or CR. A line longer than
// kMaxCommandLineBytes is dropped as it goes: only its head is kept, for the log.
class LineSplitter {
public:
    LineSplitter(CommandLines& lines, QStringList* skipped) : lines_(lines), skipped_(skipped) {}

    void Feed(QByteArrayView piece) {
        const char* at = piece.begin();
        while (at != piece.end()) {
            // The LF of a CR LF pair ends no second line. The flag outlives the call, so the pair
            // may be split between two pieces.
            if (after_cr_ && *at == '\n') {
                after_cr_ = false;
                ++at;
                continue;
            }
            after_cr_ = false;
            const char* end = std::find_if(at, piece.end(), [](char c) { return c == '\r' || c == '\n'; });
            Append(QByteArrayView(at, end - at));
            if (end == piece.end())
                return;
            EndLine();
            after_cr_ = *end == '\r';
            at = end + 1;
        }
    }
    // The last line, when the bytes ended without a line end.
    void Finish() {
        // Set only by bytes of a line, so "A\n" gives one line and no empty one after it. Empty
        // lines between line ends are kept.
        if (in_line_)
            EndLine();
    }
    // Bytes of overlong lines left out, beyond the part of each that showed it too long.
    qint64 DroppedBytes() const { return dropped_; }

private:
    static constexpr qsizetype kLoggedHeadBytes = 40;

    void Append(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        in_line_ = true;
        if (overlong_) {
            dropped_ += bytes.size();
            return;
        }
        // One byte over the limit is kept to show that the line is too long. A line of 300 bytes
        // in one piece keeps 257, counts 43 as dropped, and is then cut to its head of 40.
        const qsizetype kept = std::min<qsizetype>(bytes.size(), kMaxCommandLineBytes + 1 - line_.size());
        line_ += bytes.first(kept);
        dropped_ += bytes.size() - kept;
        if (line_.size() > kMaxCommandLineBytes) {
            overlong_ = true;
            line_.truncate(kLoggedHeadBytes);
        }
    }
    void EndLine() {
        if (overlong_) {
            if (skipped_)
                skipped_->append(EscapedLogText(line_, kLoggedHeadBytes));
        } else {
            lines_.append(line_);
        }
        line_.clear();
        overlong_ = false;
        in_line_ = false;
    }

    CommandLines& lines_;
    QStringList* skipped_;
    QByteArray line_;
    bool overlong_ = false;
    bool in_line_ = false;
    bool after_cr_ = false;
    qint64 dropped_ = 0;
};

void AddNote(QString* error, const QString& note) {
    // Joins the notes with "; " so that several fit in one error text; does nothing without an
    // error to write to.
    if (error)
        *error += (error->isEmpty() ? "" : "; ") + note;
}

}  // namespace

CommandLines SplitCommandLines(QByteArrayView bytes, QStringList* skipped) {
    CommandLines lines;
    LineSplitter splitter(lines, skipped);
    splitter.Feed(bytes);
    splitter.Finish();
    return lines;
}

CommandFileInbox::CommandFileInbox(QString folder)
    : folder_(std::move(folder)), file_name_(QString::fromLatin1(remote::kCommandFile)) {}

bool CommandFileInbox::HasNew() const {
    return QFileInfo::exists(FilePath()) || QFileInfo::exists(TakenPath());
}

bool CommandFileInbox::ReadTaken(CommandLines& lines, QString* error) {
    QFile file;
    QString reason;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = "Cannot read " + TakenPath() + ": " + why;
        return false;
    };
    if (!OpenRegularFile(file, TakenPath(), &reason))
        return fail(reason);
    if (offset_ > 0 && !file.seek(offset_))
        return fail(file.errorString());
    // Read into a list of its own: after a failure nothing counts as read, and the next
    // poll reads the same lines again, never some of them twice.
    CommandLines read;
    QStringList skipped;
    LineSplitter splitter(read, &skipped);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 scanned = 0;
    bool cut = false;
    while (true) {
        // The bytes of overlong lines count only against the scan limit.
        const qint64 budget = kMaxTakeBytes - (scanned - splitter.DroppedBytes());
        // With ordinary lines the budget is used up after 256 KiB, four full pieces. A file of
        // just that size is at its end here, so it is not cut and its last line still counts.
        if (budget <= 0 || scanned >= kMaxScanBytes) {
            cut = !file.atEnd();
            break;
        }
        const qint64 got = file.read(piece.data(), std::min<qint64>(piece.size(), budget));
        if (got < 0)
            return fail(file.errorString());
        if (got == 0)
            break;
        splitter.Feed(QByteArrayView(piece.constData(), got));
        scanned += got;
    }
    // A line cut in two by the limit is dropped with the rest, never run half.
    if (!cut)
        splitter.Finish();
    // After a cut the offset jumps to the file's end, so the next poll does not read the dropped
    // rest. Otherwise it moves by what was scanned: 20 late bytes after the first 100 take it to
    // 120.
    offset_ = cut ? file.size() : std::max<qint64>(offset_, 0) + scanned;
    lines += read;
    for (const QString& head : skipped)
        AddNote(error, QStringLiteral("A command line too long was skipped: ") + head);
    if (cut)
        AddNote(error, QStringLiteral("The command file is too long: its rest was dropped"));
    return true;
}

std::optional<CommandLines> CommandFileInbox::Take(QString* error) {
    if (error)
        error->clear();
    CommandLines lines;
    if (QFileInfo::exists(TakenPath())) {
        // A negative offset means this run did not take the file, so its lines are not read and
        // may not run twice.
        if (offset_ < 0) {
            AddNote(error, "A command file taken by an earlier run was dropped: " + TakenPath());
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
    const QFileInfo file(FilePath());
    // exists() follows links and is false for a dangling one; the link test sends that on to be
    // named in error below.
    if (!file.exists() && !file.isSymLink())
        return lines;
    const auto keep_late_lines = [&]() {
        // What came late into the old taken file is kept and runs now.
        return lines.isEmpty() ? std::nullopt : std::optional<CommandLines>(lines);
    };
    if (!file.isFile()) {
        // Never renamed or opened: a FIFO's open would wait for a writer.
        if (error)
            *error = "The command file is no regular file and is left alone: " + FilePath();
        return keep_late_lines();
    }
    // QFile::rename does not overwrite, so the old taken file has to be gone before this.
    if (!QFile::rename(FilePath(), TakenPath())) {
        if (error)
            *error = "Cannot take over " + FilePath();
        return keep_late_lines();
    }
    // Set only after the rename. If the read then fails, the offset stays 0 and the next call
    // reads the taken file from its start.
    offset_ = 0;
    // A text of its own, so that notes about the old taken file stay in error and the new ones are
    // joined to them.
    QString read_error;
    if (!ReadTaken(lines, &read_error)) {
        if (error)
            *error = read_error;
        return keep_late_lines();
    }
    if (!read_error.isEmpty())
        AddNote(error, read_error);
    // The taken file stays in place, so HasNew is true at the next poll and Take looks there for
    // late lines.
    return lines;
}
