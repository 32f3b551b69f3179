#pragma once
// The 32 categories: "CategoryList.txt" in the user folder, one line per
// category: the name, one separator (a blank or a TAB) and the index as two
// digits, always the last two characters. A name "zzzz" is a free slot.
// Records belong to category c where character c+1 of field 12 is "1".
// Names are stored with a single "&". User-interface thread only.
#include "library/LibraryDatabase.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

inline constexpr int CategoryCount = 32;
inline constexpr char FreeCategoryName[] = "zzzz";
inline constexpr char CategoryFileName[] = "CategoryList.txt";
// The file of older versions, taken over once.
inline constexpr char OldCategoryFileName[] = "GenreList.vlg";

// The program's category lines, loaded at start (SetDefaultGenre) and saved
// at power-down (SaveCategoryNames) and by SortCategories.
extern QStringList CategoryNames;

// A category line whose index is not a number: the list cannot be sorted.
class CategoryListError : public std::runtime_error {
public:
    explicit CategoryListError(const QString& line);
};

// "Ballad 00" to "Soul 23", then "zzzz 24" to "zzzz 31".
QStringList DefaultCategoryNames();

// The name of a line: without its last three characters, trimmed.
QString CategoryName(const QString& line);
// The name as a check-box caption: "&" doubled; a free slot is empty.
QString CategoryCaption(const QString& line);

// Loads the categories at start: an old "GenreList.vlg" is saved as
// "CategoryList.txt" and deleted; a missing "CategoryList.txt" gets the
// defaults; then the file is read. A file of fewer than 32 lines is made up
// with free slots (logged), lines past 32 are left out. Throws FileError
// when a file cannot be read or written; the old file then stays.
QStringList SetDefaultGenre(const QString& user_folder);

// Writes the lines to "CategoryList.txt" (atomically). Throws FileError.
void SaveCategoryNames(const QString& user_folder, const QStringList& names);

// After a category got a new name: sorts the lines by name (ignoring case),
// renumbers them by line, moves field 12 of every record along, and saves
// the file when a line changed (SaveCountdown then 20). Shows "Sorting
// Categories in Database ..." while it works. Throws CategoryListError, with
// nothing changed, when a line's index is not a number, and FileError when
// the file cannot be written (names and records are then already changed).
// Returns, for each new place, the category's place before the sort.
QList<int> SortCategories(QStringList& names, LibraryDatabase& db, const QString& user_folder);
