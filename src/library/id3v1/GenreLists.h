#pragma once
// The two genre name lists and the mapping of a genre name to library categories.
// User-interface thread only.
#include <QString>
#include <QStringList>

// Line n of "ID3V1GenreList.txt" names ID3v1 genre number n; empty when the file is missing.
extern QStringList ID3GenreNames;
// The user's genres of "UserGenreList.txt" merged with ID3GenreNames, sorted.
extern QStringList UserGenreNames;

// Loads "ID3V1GenreList.txt" from program_folder and "UserGenreList.txt" from user_folder,
// adds each ID3 name the user list lacks (ignoring case), drops blank lines, makes sure
// "Unknown" is there, sorts the user list and writes it back. True when the ID3 list
// file exists and was read. A user list that cannot be written is logged.
bool LoadID3GenreList(const QString& program_folder, const QString& user_folder);

// The 32 "0"/"1" category characters of a record for a genre name: the first category
// whose name equals it (ignoring case), else the first whose name contains it or is
// contained in it; all "0" without a match. category_names holds the lines of
// "CategoryList.txt" (name, separator, two-digit index).
QString MapID3ToVLGenre(const QString& name, const QStringList& category_names);
// What MapID3ToVLGenre compares with: the first 32 category names, each without
// its last three characters, upper-cased. Made once, they serve many files.
QStringList GenreCategoryKeys(const QStringList& category_names);
QString MapID3ToVLGenreByKeys(const QString& name, const QStringList& category_keys);
