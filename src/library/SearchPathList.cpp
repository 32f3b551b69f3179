/*
 * Keeps the ordered list of search folders between a text file and the window that edits it. Load
 * fills the rows, the editing methods change them in memory, and nothing reaches the file until
 * Save is called. Row numbers are checked before use, so a stale selection changes nothing.
 */
#include "library/SearchPathList.h"

#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "platform/DriveTable.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace {

// The path without trailing "/" (the root stays "/"), for comparing spellings.
QString WithoutEndSlash(QString path) {
    // "/mnt/usb//" becomes "/mnt/usb"; the size check keeps "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

void SearchPathList::Load(const QString& file_path) {
    // The rows go before the file is read, so the list is also empty after a read that throws.
    rows_.clear();
    if (!QFileInfo::exists(file_path))
        return;
    for (const QString& line : ReadTextLines(file_path)) {
        const QString path = GetField(line, 2);
        // Lines without a path are skipped. Paths are kept as the file spells them, which is why
        // IsInSearchList strips both sides.
        if (!path.isEmpty())
            rows_.append({path, GetField(line, 1) == QLatin1String("1")});
    }
}

void SearchPathList::Save(const QString& file_path) const {
    QStringList lines;
    for (const SearchPathRow& row : rows_)
        lines.append((row.ticked ? QStringLiteral("1\t") : QStringLiteral("0\t")) + row.path + QLatin1Char('\t'));
    WriteTextLines(file_path, lines);
}

void SearchPathList::SetTicked(int row, bool ticked) {
    if (row >= 0 && row < rows_.size())
        rows_[row].ticked = ticked;
}

bool SearchPathList::IsInSearchList(const QString& path) const {
    const QString wanted = WithoutEndSlash(path);
    for (const SearchPathRow& row : rows_)
        if (WithoutEndSlash(row.path).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SearchPathList::Add(const QString& path, bool drive_root) {
    if (path.isEmpty() || IsInSearchList(path))
        return false;
    // Stripping first leaves a drive root with exactly one "/" however many it came with.
    rows_.append({drive_root ? AddBackslash(WithoutEndSlash(path)) : WithoutEndSlash(path), true});
    return true;
}

int SearchPathList::Remove(int row) {
    // A row out of range removes nothing and still gives a valid row to select, the last one.
    if (row < 0 || row >= rows_.size())
        return rows_.isEmpty() ? -1 : int(rows_.size()) - 1;
    rows_.removeAt(row);
    if (rows_.isEmpty())
        return -1;
    // Removing row 2 of three leaves two rows, so min(2, 1) selects row 1.
    return std::min(row, int(rows_.size()) - 1);
}

bool SearchPathList::MoveUp(int row) {
    if (row < 1 || row >= rows_.size())
        return false;
    rows_.swapItemsAt(row, row - 1);
    return true;
}

bool SearchPathList::MoveDown(int row) {
    if (row < 0 || row + 1 >= rows_.size())
        return false;
    rows_.swapItemsAt(row, row + 1);
    return true;
}

bool SearchPathList::AnyTicked() const {
    for (const SearchPathRow& row : rows_)
        if (row.ticked)
            return true;
    return false;
}

QStringList SearchPathList::SearchVolumes(const std::function<QString(const QString&)>& volume_name) const {
    QStringList volumes;
    for (const SearchPathRow& row : rows_) {
        if (!row.ticked)
            continue;
        const QString mount = DriveOfPath(row.path);
        if (mount.isEmpty())
            continue;
        // The label is asked for once per ticked path, even when two paths share a drive. Drives
        // with the same label give one entry.
        const QString volume = volume_name(mount);
        if (!volumes.contains(volume))
            volumes.append(volume);
    }
    return volumes;
}
