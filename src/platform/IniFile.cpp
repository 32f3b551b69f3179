/*
 * Keeps the file as a list of text lines and parses them anew on each lookup, so a write can
 * change one line and leave the others as they were. Reads and writes first go through Refresh,
 * which reloads lines_ when the file's stamp differs; writes then edit a copy and pass it to Save.
 * Outside a Batch, Save writes the file at once; inside one it changes only lines_, and the
 * outermost Commit writes the result. lines_ and stamp_ must describe the same state of the file,
 * or a change on disk goes unnoticed.
 */
#include "platform/IniFile.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QFile>

#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

// "[name]": the first "]" ends the name, the rest of the line is ignored.
bool ParseHeader(const QString& line, QString* name) {
    const QString text = line.trimmed();
    if (!text.startsWith(u'['))
        return false;
    // "[ Main ] x" gives "Main"; without a "]" the line is no header.
    const qsizetype close = text.indexOf(u']');
    if (close < 0)
        return false;
    *name = text.mid(1, close - 1).trimmed();
    return true;
}

// "key=value"; a comment or a line without "=" or without a key is no key line.
bool ParseKey(const QString& line, QString* key, QString* value = nullptr) {
    const QString text = line.trimmed();
    if (text.startsWith(u';') || text.startsWith(u'['))
        return false;
    // Only the first "=" splits the line: "a = b=c" gives key "a" and value "b=c". A line starting
    // with "=" has it at 0 and is refused.
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return false;
    *key = text.left(equals).trimmed();
    if (key->isEmpty())
        return false;
    if (value != nullptr)
        *value = text.mid(equals + 1).trimmed();
    return true;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString OneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

std::optional<int> ParseInteger(const QString& text) {
    const qsizetype digits_from = text.startsWith(u'-') ? 1 : 0;
    // Ten digits suffice for int, and 9999999999 fits qint64 with room to spare, so the sum cannot
    // overflow before the range test. Leading zeros count too: the eleven digits "00000000001" are
    // refused, as is a lone "-".
    if (text.size() == digits_from || text.size() - digits_from > 10)
        return std::nullopt;
    qint64 magnitude = 0;
    for (qsizetype i = digits_from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
    }
    const qint64 value = digits_from == 1 ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {}

IniFile::Stamp IniFile::CurrentStamp() const {
    struct stat info {};
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0)
        return {};
    // The inode can tell a replaced file from the old one even when size and time agree.
    return {true, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void IniFile::Refresh(bool for_write) const {
    // An open Batch works on its own copy; the file is stat'ed once when it opens.
    const bool batching = batch_depth_ > 0 && loaded_;
    const Stamp now = batching ? stamp_ : CurrentStamp();
    if (!loaded_ || now != stamp_) {
        lines_.clear();
        unreadable_ = false;
        if (now.exists) {
            try {
                lines_ = ReadTextLines(path_);
            } catch (const FileError&) {
                unreadable_ = true;
            }
        }
        // The stamp was taken before the read, so a change made during it shows up as a difference
        // next time. It is kept after a failed read too, which is then not repeated until the
        // stamp differs.
        stamp_ = now;
        loaded_ = true;
    }
    if (for_write && unreadable_)
        throw FileError(path_, "Cannot read the settings file, so it is not changed");
}

IniFile::Range IniFile::FindSection(const QString& section) const {
    Range range;
    QString name;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (!ParseHeader(lines_[i], &name))
            continue;
        // Any header ends the section, even one of the same name. For "[A]", "x=1", "[B]", section
        // A has header 0 and end 2, and B has header 2 and end 3.
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(name, section))
            range.header = i;
    }
    range.end = lines_.size();
    return range;
}

qsizetype IniFile::FindKey(const Range& range, const QString& key) const {
    if (range.header < 0)
        return -1;
    QString name;
    for (qsizetype i = range.header + 1; i < range.end; ++i)
        if (ParseKey(lines_[i], &name) && SameName(name, key))
            return i;
    return -1;
}

void IniFile::Save(const QStringList& lines) {
    if (lines == lines_)
        return;
    if (batch_depth_ > 0) {
        lines_ = lines;
        return;
    }
    // If this throws, lines_ and stamp_ still hold what was last read. The new stamp afterwards
    // keeps the next Refresh from reading back what was just written.
    WriteTextLines(path_, lines);
    lines_ = lines;
    stamp_ = CurrentStamp();
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& default_value) const {
    Refresh(false);
    const qsizetype row = FindKey(FindSection(section), key);
    if (row < 0)
        return default_value;
    QString name, value;
    ParseKey(lines_[row], &name, &value);
    return value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int default_value) const {
    // The empty default does not parse as a number, so a missing key ends in default_value.
    return ParseInteger(ReadString(section, key, QString())).value_or(default_value);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool default_value) const {
    const std::optional<int> value = ParseInteger(ReadString(section, key, QString()));
    return value ? *value != 0 : default_value;
}

bool IniFile::SectionExists(const QString& section) const {
    Refresh(false);
    return FindSection(section).header >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    Refresh(false);
    return FindKey(FindSection(section), key) >= 0;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    // A parsed key holds no "=", so the first one in the line ends it.
    for (const QString& line : ReadSectionValues(section))
        keys.append(line.left(line.indexOf(u'=')));
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString& section) const {
    Refresh(false);
    QStringList result;
    const Range range = FindSection(section);
    if (range.header < 0)
        return result;
    QString key, value;
    for (qsizetype i = range.header + 1; i < range.end; ++i)
        if (ParseKey(lines_[i], &key, &value))
            result.append(key + u'=' + value);
    return result;
}

QStringList IniFile::ReadSections() const {
    Refresh(false);
    QStringList names;
    QString name;
    for (const QString& line : lines_) {
        if (!ParseHeader(line, &name))
            continue;
        bool known = false;
        for (const QString& seen : names)
            known = known || SameName(seen, name);
        if (!known)
            names.append(name);
    }
    return names;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Refresh(true);
    // Trimmed as ParseHeader and ParseKey trim what they return, so the lookup compares like with
    // like.
    const QString clean_section = OneLine(section).trimmed();
    const QString clean_key = OneLine(key).trimmed();
    const QString clean_value = OneLine(value);
    QStringList lines = lines_;
    const Range range = FindSection(clean_section);
    const qsizetype row = FindKey(range, clean_key);
    if (row >= 0) {
        QString spelled;
        ParseKey(lines[row], &spelled);
        // The key keeps the file's spelling, but blanks around "=" go: writing 5 to "volume" turns
        // "Volume = 3" into "Volume=5".
        lines[row] = spelled + u'=' + clean_value;
    } else if (range.header >= 0) {
        // Starting at the header puts a section's first key directly below it. With the header at
        // row 4, the last key at 6 and a blank line at 7, the new key goes in at 7, ahead of the
        // blank.
        qsizetype after = range.header;
        QString name;
        for (qsizetype i = range.header + 1; i < range.end; ++i)
            if (ParseKey(lines[i], &name))
                after = i;
        lines.insert(after + 1, clean_key + u'=' + clean_value);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + clean_section + u']');
        lines.append(clean_key + u'=' + clean_value);
    }
    Save(lines);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::EraseSection(const QString& section) {
    Refresh(true);
    QStringList lines;
    bool inside = false;
    QString name;
    for (const QString& line : lines_) {
        // Each header switches the state, so sections of that name are dropped wherever they
        // stand, and lines before the first header stay.
        if (ParseHeader(line, &name))
            inside = SameName(name, section);
        if (!inside)
            lines.append(line);
    }
    Save(lines);
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    Refresh(true);
    QStringList lines = lines_;
    const Range range = FindSection(section);
    if (range.header < 0)
        return;
    QString name;
    // Going backwards, a removal shifts only rows already checked. Repeated keys go too, or the
    // next one would become the value.
    for (qsizetype i = range.end - 1; i > range.header; --i)
        if (ParseKey(lines[i], &name) && SameName(name, key))
            lines.removeAt(i);
    Save(lines);
}

IniFile::Batch::Batch(IniFile& ini) : ini_(ini) {
    // Refresh runs before the depth is raised, so it still checks the disk. Inner batches share
    // the outermost one's lines and starting copy.
    if (ini_.batch_depth_ == 0) {
        ini_.Refresh(false);
        ini_.batch_start_lines_ = ini_.lines_;
    }
    ++ini_.batch_depth_;
}

IniFile::Batch::~Batch() {
    if (!open_)
        return;
    // An inner batch dropped here leaves its writes in lines_, where they share the fate of the
    // outermost one.
    if (--ini_.batch_depth_ == 0) {
        ini_.loaded_ = false;  // the next read takes the file as it is on disk
        ini_.batch_start_lines_.clear();
    }
}

void IniFile::Batch::Commit() {
    if (!open_)
        return;
    if (ini_.batch_depth_ == 1 && ini_.lines_ != ini_.batch_start_lines_) {
        // A throw leaves open_ and the depth untouched, so the destructor still counts this batch
        // down and has lines_ read again.
        WriteTextLines(ini_.path_, ini_.lines_);
        ini_.stamp_ = ini_.CurrentStamp();
    }
    open_ = false;
    if (--ini_.batch_depth_ == 0)
        ini_.batch_start_lines_.clear();
}
