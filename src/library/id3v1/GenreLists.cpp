/*
 * Holds the genre names in memory and turns a genre name into category flags. LoadID3GenreList
 * fills both global lists, which are empty until it has run. The mapping does not use those lists:
 * it compares the name with keys that GenreCategoryKeys cuts from the category lines.
 */
#include "library/id3v1/GenreLists.h"

#include "library/EventLog.h"
#include "platform/FileError.h"
#include "platform/TextCompare.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QStringList ID3GenreNames;
QStringList UserGenreNames;

namespace {

// A missing file and a failed read both give an empty list; only found tells them from a file
// without lines.
QStringList ReadListIfThere(const QString& path, bool* found) {
    *found = false;
    if (!QFileInfo(path).isFile())
        return {};
    try {
        QStringList lines = ReadTextLines(path);
        *found = true;
        return lines;
    } catch (const FileError&) {
        return {};
    }
}

} // namespace

bool LoadID3GenreList(const QString& program_folder, const QString& user_folder) {
    bool id3_found = false;
    ID3GenreNames = ReadListIfThere(QDir(program_folder).filePath("ID3V1GenreList.txt"), &id3_found);
    bool user_found = false;
    const QString user_path = QDir(user_folder).filePath("UserGenreList.txt");
    UserGenreNames = ReadListIfThere(user_path, &user_found);

    for (const QString& name : std::as_const(ID3GenreNames)) {
        if (!UserGenreNames.contains(name, Qt::CaseInsensitive))
            UserGenreNames.append(name);
    }
    // Only the user list is cleaned and sorted; ID3GenreNames keeps its blank lines and file
    // order, because a line's position is its genre number.
    UserGenreNames.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    if (!UserGenreNames.contains(QStringLiteral("Unknown"), Qt::CaseInsensitive))
        UserGenreNames.append(QStringLiteral("Unknown"));
    std::stable_sort(UserGenreNames.begin(), UserGenreNames.end(),
                     [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    try {
        WriteTextLines(user_path, UserGenreNames);
    } catch (const FileError& error) {
        // The list in memory still serves this run.
        WriteEventLog(QString::fromStdString(error.what()));
    }
    return id3_found;
}

QStringList GenreCategoryKeys(const QStringList& category_names) {
    QStringList keys;
    const qsizetype count = std::min<qsizetype>(32, category_names.size());
    keys.reserve(count);
    // chopped needs a count no larger than the text, hence the min; a line of three characters or
    // fewer gives an empty key.
    for (qsizetype c = 0; c < count; ++c)
        keys.append(category_names[c].chopped(std::min<qsizetype>(3, category_names[c].size())).toUpper());
    return keys;
}

QString MapID3ToVLGenre(const QString& name, const QStringList& category_names) {
    return MapID3ToVLGenreByKeys(name, GenreCategoryKeys(category_names));
}

QString MapID3ToVLGenreByKeys(const QString& name, const QStringList& category_keys) {
    QString bits(32, QLatin1Char('0'));
    const QString wanted = name.toUpper();
    const qsizetype count = std::min<qsizetype>(32, category_keys.size());
    // Equality is tried on all keys first: with the keys ROCK and HARD ROCK, the name "Hard Rock"
    // sets the second flag, where the containment pass alone would stop at ROCK.
    for (qsizetype c = 0; c < count; ++c) {
        if (category_keys[c] == wanted) {
            bits[c] = QLatin1Char('1');
            return bits;
        }
    }
    // An empty text is contained in nothing.
    for (qsizetype c = 0; c < count; ++c) {
        const QString& cat = category_keys[c];
        // QString::contains is true for an empty text, so without the two checks an empty name or
        // key would match at once.
        if ((!wanted.isEmpty() && cat.contains(wanted)) || (!cat.isEmpty() && wanted.contains(cat))) {
            bits[c] = QLatin1Char('1');
            return bits;
        }
    }
    return bits;
}
