/*
 * Loads and stores a disc's titles in its section of the title file, and holds the text operations
 * that the title list offers. Reading fills rows that the caller has already built from the disc's
 * table, and writing replaces the whole section. The operations are tied to shortcut letters by
 * one function, which both the menu captions and the key lookup use, so the two cannot drift
 * apart.
 */
#include "cdcopy/DiscTitles.h"

#include "library/TextHelpers.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>

QString PutAsideLargeTitleFile(const QString& path) {
    const QFileInfo info(path);
    // An empty result means the file was not moved, either because there was no need or because
    // the rename below failed.
    if (!info.exists() || info.size() <= CDPlayerIniMaxBytes)
        return {};
    // Numbering starts at 2 and takes the first free name: with "CDPlayer 2.ini" present the file
    // becomes "CDPlayer 3.ini", so earlier files set aside are kept.
    for (int n = 2;; ++n) {
        const QString aside = info.absolutePath() + QStringLiteral("/CDPlayer %1.ini").arg(n);
        if (QFileInfo::exists(aside))
            continue;
        return QFile::rename(path, aside) ? aside : QString();
    }
}

bool ReadDiscTitles(const IniFile& file, const QString& section, const QStringList& genres, int current_year,
                    DiscTitles& titles) {
    // Without a positive track count the disc counts as not stored, and titles is left untouched,
    // including anything filled in from CD-Text.
    if (file.ReadInteger(section, QStringLiteral("NumTracks"), 0) <= 0)
        return false;
    // A missing artist key keeps the artist already in titles, whereas a missing album is replaced
    // by "! Album " and the section name.
    if (file.ValueExists(section, QStringLiteral("Artist")))
        titles.artist = SafeFileName(file.ReadString(section, QStringLiteral("Artist"), {}));
    titles.album = SafeFileName(file.ReadString(section, QStringLiteral("Title"), QStringLiteral("! Album ") + section));
    titles.year = file.ReadInteger(section, QStringLiteral("Year"), current_year);
    const QString genre = file.ReadString(section, QStringLiteral("Genre"), QStringLiteral("Other"));
    // A stored genre that the list does not offer becomes blank.
    titles.genre = genres.contains(genre) ? genre : QString();
    // Keys count from 0 but default titles from 1, so a missing key "0" gives "Track 01". The
    // number of rows decides how many keys are read; NumTracks does not.
    for (size_t i = 0; i < titles.rows.size(); ++i)
        titles.rows[i].title = SafeFileName(file.ReadString(section, QString::number(i),
                                                            QString::asprintf("Track %.2d", static_cast<int>(i + 1))));
    return true;
}

void WriteDiscTitles(IniFile& file, const QString& section, const DiscTitles& titles) {
    IniFile::Batch batch(file);
    // Erasing first keeps numbered keys of an earlier, longer track list from staying behind. The
    // batch holds the erase and the new values together until Commit.
    file.EraseSection(section);
    file.WriteInteger(section, QStringLiteral("EntryType"), 1);
    file.WriteInteger(section, QStringLiteral("NumTracks"), static_cast<int>(titles.rows.size()));
    file.WriteString(section, QStringLiteral("Artist"), TidySpaces(titles.artist.trimmed()));
    file.WriteString(section, QStringLiteral("Title"), TidySpaces(titles.album.trimmed()));
    file.WriteInteger(section, QStringLiteral("Year"), titles.year);
    file.WriteString(section, QStringLiteral("Genre"), titles.genre);
    for (size_t i = 0; i < titles.rows.size(); ++i)
        file.WriteString(section, QString::number(i), TidySpaces(titles.rows[i].title.trimmed()));
    batch.Commit();
}

QString CapFirstChar(const QString& text) {
    QString result = text.toLower();
    // Only the first letter from a to z is raised, and digits or signs before it are skipped: "01
    // HELLO World" gives "01 Hello world".
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z') {
            c = c.toUpper();
            break;
        }
    return result;
}

QString ConvertUscores(const QString& text) {
    QString result = text;
    return result.replace(u'_', u' ');
}

// The switch has no default, so a compiler can warn when a new operation lacks a case; a value
// outside the enum returns the text unchanged.
QString ApplyTextOperation(TextOperation operation, const QString& text) {
    switch (operation) {
    case TextOperation::UpperCase: return text.toUpper();
    case TextOperation::LowerCase: return text.toLower();
    case TextOperation::CapitaliseWords: return CapitaliseWords(text);
    case TextOperation::CapitalisePhrase: return CapFirstChar(text);
    case TextOperation::ConvertUnderscores: return ConvertUscores(text);
    case TextOperation::RemoveSpaces: return TidySpaces(text);
    }
    return text;
}

// The letters must stay distinct, since TextOperationOfKey takes the first operation that matches.
char TextOperationKey(TextOperation operation) {
    switch (operation) {
    case TextOperation::UpperCase: return 'U';
    case TextOperation::LowerCase: return 'L';
    case TextOperation::CapitaliseWords: return 'W';
    case TextOperation::CapitalisePhrase: return 'P';
    case TextOperation::ConvertUnderscores: return 'N';
    case TextOperation::RemoveSpaces: return 'R';
    }
    return 0;
}

bool TextOperationOfKey(int key, TextOperation& operation) {
    for (const TextOperation candidate : TextOperations)
        if (TextOperationKey(candidate) == key) {
            operation = candidate;
            return true;
        }
    // The caller's operation keeps its old value when no key matches, so test the result before
    // using it.
    return false;
}

QString TextOperationCaption(TextOperation operation) {
    QString name;
    switch (operation) {
    case TextOperation::UpperCase: name = QStringLiteral("Upper Case"); break;
    case TextOperation::LowerCase: name = QStringLiteral("Lower Case"); break;
    case TextOperation::CapitaliseWords: name = QStringLiteral("Capitalize Words"); break;
    case TextOperation::CapitalisePhrase: name = QStringLiteral("Capitalize Phrase"); break;
    case TextOperation::ConvertUnderscores: name = QStringLiteral("Convert \" _ \" to Spaces"); break;
    case TextOperation::RemoveSpaces: name = QStringLiteral("Remove Excess Spaces"); break;
    }
    // In Qt menu texts the tab sets the shortcut apart from the caption.
    return name + QStringLiteral("\tCtrl+") + QChar::fromLatin1(TextOperationKey(operation));
}

QString TransposeNames(const QString& artist) {
    const QString text = TidySpaces(artist.trimmed());
    // A comma is looked for first, as "Smith, Ana" also contains a blank. It becomes "Ana Smith".
    if (const qsizetype comma = text.indexOf(u','); comma >= 0)
        return text.mid(comma + 1).trimmed() + u' ' + text.left(comma);
    // The split is at the first blank: "Ana Maria Smith" gives "Maria Smith, Ana", and a second
    // call restores it. A single word is returned without a swap.
    if (const qsizetype blank = text.indexOf(u' '); blank >= 0)
        return text.mid(blank + 1) + QStringLiteral(", ") + text.left(blank);
    return text;
}

QString TransposeCaption(const QString& artist) {
    // The caption names the form the next transposition will produce, using the same comma test as
    // TransposeNames.
    return artist.contains(u',') ? QStringLiteral("Fn Ln") : QStringLiteral("Ln, Fn");
}
