/*
 * Loads, completes, sorts and saves the category lines, and keeps the records' category flags in
 * step with them. SetDefaultGenre delivers a list of exactly 32 lines at start. SortCategories
 * orders a list by name and reads the digits at the end of each line as a map from new place to
 * old. The map is taken before the lines are renumbered, because renumbering overwrites those
 * digits; the same map then moves the flags of the records.
 */
#include "library/CategoryList.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "common/LastChars.h"
#include "library/TextHelpers.h"
#include "platform/FileError.h"
#include "platform/TextCompare.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>

QStringList CategoryNames;

namespace {

QString TwoDigits(int index) {
    return ZeroPad(QString::number(index), 2);
}

QString FreeLine(int index) {
    return QLatin1String(FreeCategoryName) + QLatin1Char(' ') + TwoDigits(index);
}

// The index of line i: its last two characters as a number; an empty line keeps i.
int LineIndex(const QString& line, int i) {
    if (line.isEmpty())
        return i;
    const QString digits = LastChars(line, 2);
    // Each character is checked because toInt would also accept a sign, as in "-1".
    bool all_digits = !digits.isEmpty();
    for (QChar c : digits)
        all_digits = all_digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!all_digits)
        throw CategoryListError(line);
    return digits.toInt();
}

}  // namespace

CategoryListError::CategoryListError(const QString& line)
    : std::runtime_error(("Category line without an index: \"" + line + "\"").toStdString()) {}

QStringList DefaultCategoryNames() {
    static const char* const names[] = {"Ballad", "Beat",  "Big Band", "Blues",      "Cabaret", "Classical",
                                        "Cl. Rock", "Country", "Dance", "Disco",   "Folk",    "Gospel",
                                        "Instrument", "Jazz", "Latin", "Metal",   "Oldies",  "Opera",
                                        "Pop",    "R&B",   "Rap",      "Reggae",  "Rock",    "Soul"};
    QStringList lines;
    for (const char* name : names)
        lines.append(QString::fromLatin1(name) + QLatin1Char(' ') + TwoDigits(int(lines.size())));
    while (lines.size() < CategoryCount)
        lines.append(FreeLine(int(lines.size())));
    return lines;
}

QString CategoryName(const QString& line) {
    return DropLastChars(line, 3).trimmed();
}

QString CategoryCaption(const QString& line) {
    const QString name = CategoryName(line);
    return name == QLatin1String(FreeCategoryName) ? QString() : EscapeAmpersands(name);
}

QStringList SetDefaultGenre(const QString& user_folder) {
    const QDir folder(user_folder);
    const QString path = folder.filePath(QLatin1String(CategoryFileName));
    const QString old_path = folder.filePath(QLatin1String(OldCategoryFileName));
    // The new file is written before the old one is removed, so a failed write cannot lose the
    // list. An old file, while it exists, replaces the content of the current one.
    if (QFile::exists(old_path)) {
        WriteTextLines(path, ReadTextLines(old_path));
        QFile::remove(old_path);
    }
    if (!QFile::exists(path))
        WriteTextLines(path, DefaultCategoryNames());
    QStringList lines = ReadTextLines(path);
    // Logged before the list is cut or filled up, so the entry gives the real size of the file.
    if (lines.size() != CategoryCount)
        WriteEventLog(QStringLiteral("%1 holds %2 lines instead of %3")
                          .arg(QLatin1String(CategoryFileName))
                          .arg(lines.size())
                          .arg(CategoryCount));
    lines = lines.mid(0, CategoryCount);
    while (lines.size() < CategoryCount)
        lines.append(FreeLine(int(lines.size())));
    return lines;
}

void SaveCategoryNames(const QString& user_folder, const QStringList& names) {
    WriteTextLines(QDir(user_folder).filePath(QLatin1String(CategoryFileName)), names);
}

QList<int> SortCategories(QStringList& names, LibraryDatabase& db, const QString& user_folder) {
    QStringList sorted = names;
    // Whole lines are compared, digits included; lines that compare equal keep their order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    QList<int> old_index;
    bool moved = false;
    for (int i = 0; i < sorted.size(); ++i) {
        // Example: when "Soul 23" of the default list has become "Alto 23", it sorts to place 0,
        // so old_index starts 23, 0, 1, 2. LineIndex can throw here, while names, records and file
        // are still untouched.
        old_index.append(LineIndex(sorted[i], i));
        moved = moved || old_index[i] != i;
    }
    if (!moved)
        return old_index;

    BusySlot busy;
    LibraryStatusView& status = db.StatusView();
    status.ShowTempMessage(QStringLiteral("Sorting Categories in Database ..."), 20, 0, MsgAlign::Centre,
                           InfoMsg);
    LibraryRecords& records = db.Records();
    for (int row = 0; row < records.Count(); ++row) {
        // The old flags stay in their own copy, since flags filled in place would overwrite
        // characters still to be read. With old_index[0] = 23, character 0 takes what character 23
        // held; an old place past the end of the field gives "0".
        const QString old_flags = GetField(records.At(row), Field::Categories);
        QString flags = old_flags;
        for (int i = 0; i < old_index.size() && i < flags.size(); ++i)
            flags[i] = old_index[i] < old_flags.size() ? old_flags[old_index[i]] : QLatin1Char('0');
        if (flags != old_flags)
            db.SetRecordField(row, flags, Field::Categories);
    }

    bool changed = false;
    for (int i = 0; i < sorted.size(); ++i) {
        // The separator becomes a TAB whatever it was; it is still one character, so CategoryName
        // can go on dropping three.
        const QString line = CategoryName(sorted[i]) + QLatin1Char('\t') + TwoDigits(i);
        changed = changed || line != names.value(i);
        sorted[i] = line;
    }
    names = sorted;
    if (changed) {
        db.State().SaveCountdown = SaveDelaySeconds;
        try {
            SaveCategoryNames(user_folder, names);
        } catch (const FileError&) {
            // The rethrow skips the call below, so the message is cleared here too; busy frees its
            // slot by itself.
            status.ClearTempMessage();
            throw;
        }
    }
    status.ClearTempMessage();
    return old_index;
}
