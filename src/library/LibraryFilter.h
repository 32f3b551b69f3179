#pragma once
// The library filter: the settings the filter window stores, and the
// view-and-filter test of one record that every view load runs. The settings
// live for the run and are never saved. User-interface thread only.
#include "library/LibraryDatabase.h"

#include <QChar>
#include <QString>

struct LibraryFilterSettings {
    // The filter applies at view loads.
    bool FilterOn = false;
    // The words sought: upper case, trimmed, without a leading and a trailing "*".
    QString FilterWords;
    // A leading, a trailing "*" was given: the match may begin, end inside a word.
    bool WordStartWild = false;
    bool WordEndWild = false;
    // A word test is made: words were given and one of the four fields chosen.
    bool SearchWords = false;
    bool SearchArtists = false;  // fields 1 and 16
    bool SearchAlbums = false;   // field 2
    bool SearchTracks = true;    // field 4
    bool SearchComments = false; // field 33
    bool YearFilterOn = false;
    // Sought in field 31; cut before its first "*" or "?".
    QString FilterYear;
    // Only records online or cached pass.
    bool OnlineOnly = true;
    // The filter looks at the whole library instead of the current view.
    bool WholeLibrary = true;
    bool SelectAllTracks = false;
    bool SelectNoTracks = false;
    // Character 1 "0": the test is on; characters 2 to 33: categories 0 to 31.
    QString CategoryFilter = QString(33, QLatin1Char('1'));
    // Character 1 "0": the test is on; then slow, moderate, fast.
    QString TempoFilter = QStringLiteral("1111");
    // Character 1 "0": the test is on; then soft, moderate, loud.
    QString LoudnessFilter = QStringLiteral("1111");
    // The next view load writes the filter result into the current view,
    // replacing its members or adding to them.
    bool ReplaceView = false;
    bool AddToView = false;
};

// The program's one set of filter settings, at their start values.
extern LibraryFilterSettings LibraryFilter;

// Results of TestTrack.
enum TrackTestResult : int { TrackFails = 0, TrackPasses = 1, TrackNotInLibrary = 2 };

// Whether a character ends a word for the word test. Digits and the letters
// (a character up to 0xFF whose value with bits 5 and 7 cleared is "A" to
// "Z") are word characters; above 0xFF, any letter or digit is.
bool IsDelimiter(QChar c);

// The word test on an upper-cased text and upper-cased words (TestTrack
// upper-cases every letter of both, so accented words match too): some occurrence of words has
// a delimiter (or the text's edge) before it unless start_wild and after it
// unless end_wild. Every occurrence is examined. Empty words match nothing.
bool FindFilterWords(const QString& text, const QString& words, bool start_wild, bool end_wild);

// The view-and-filter test of a row for view v (0..31): TrackPasses,
// TrackFails, or TrackNotInLibrary when field 5 is not "1". With ReplaceView
// or AddToView set, the result is written into the view's character of field
// 11 ("1" on a pass; "0" otherwise with ReplaceView). Row must be in range.
int TestTrack(LibraryDatabase& db, int row, int v, const LibraryFilterSettings& filter = LibraryFilter);
