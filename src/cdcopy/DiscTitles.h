#pragma once
// The titles of the disc shown in the CD copy window, the title file "CDPlayer.ini" that
// keeps them per disc, and the edits the "Tracks to Copy" page makes to them.
#include <QString>
#include <QStringList>

#include <vector>

class IniFile;

inline constexpr char CDPlayerIniName[] = "CDPlayer.ini";
// A title file grown past this many bytes is put aside before the next disc shows.
inline constexpr qint64 CDPlayerIniMaxBytes = 64000;

struct CopyRow {
    bool ticked = true;
    bool selected = false;
    int number = 0;  // track number
    QString title;
    QString artist;  // track artist
    int start = 0;   // absolute frames
    int length = 0;  // frames
    bool audio = true;
};

struct DiscTitles {
    QString artist;  // album artist
    QString album;
    int year = 0;
    QString genre;  // empty: none chosen
    std::vector<CopyRow> rows;
};

// Renames the title file at path to "CDPlayer <n>.ini" in its folder (n the first number
// from 2 for which no such file exists) when it is larger than CDPlayerIniMaxBytes. The
// new path, or empty when nothing was renamed.
QString PutAsideLargeTitleFile(const QString& path);

// GetCDInfo: when the section has a NumTracks above 0, its titles replace those of titles
// (Artist only when present; Title default "! Album " and the section; Year default
// current_year; Genre default "Other", none when not in genres; track i default
// "Track %.2d" of i + 1), every text through SafeFileName. False when there is no such
// section (titles unchanged).
bool ReadDiscTitles(const IniFile& file, const QString& section, const QStringList& genres, int current_year,
                    DiscTitles& titles);
// SaveCDInfo's writing: the section erased and written whole, texts trimmed and through
// TidySpaces. Throws FileError when the file cannot be written (then unchanged).
void WriteDiscTitles(IniFile& file, const QString& section, const DiscTitles& titles);

// The text operations of the titles' context menu and Ctrl keys.
enum class TextOperation { UpperCase, LowerCase, CapitaliseWords, CapitalisePhrase, ConvertUnderscores, RemoveSpaces };
QString ApplyTextOperation(TextOperation operation, const QString& text);
// The Ctrl key of an operation ('U', 'L', 'W', 'P', 'N', 'R'), and back (none: not one).
char TextOperationKey(TextOperation operation);
bool TextOperationOfKey(int key, TextOperation& operation);
// The menu's captions: the name, a TAB and the key name.
QString TextOperationCaption(TextOperation operation);
inline constexpr TextOperation TextOperations[] = {
    TextOperation::UpperCase,          TextOperation::LowerCase,   TextOperation::CapitaliseWords,
    TextOperation::CapitalisePhrase, TextOperation::ConvertUnderscores, TextOperation::RemoveSpaces};

// Lower case, then the first character from a to z made upper case.
QString CapFirstChar(const QString& text);
// Every "_" becomes a blank.
QString ConvertUscores(const QString& text);

// "Fn Ln": "Smith, John" -> "John Smith"; "John Paul Smith" -> "Paul Smith, John"; a single
// word stays. The artist is trimmed and its spaces tidied first.
QString TransposeNames(const QString& artist);
// The button's caption after the artist field is left.
QString TransposeCaption(const QString& artist);
