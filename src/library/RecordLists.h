#pragma once
// Searching and ordering lists of TAB-ended lines by one field, with the
// library's fixed text order (platform/TextCompare.h).
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// CompareText and CompareTextCase of two texts, with the characters both
// begin with skipped first: the same results, much faster on record lines,
// which share long beginnings (artist, album). All the library's ordering of
// lines goes through these.
int CompareRecordText(QStringView a, QStringView b);
int CompareRecordTextCase(QStringView a, QStringView b);

// Row of the first line whose field n (GetField) equals value ignoring case,
// by bisection of a list sorted on field n; -1 when there is none.
int FindByField(const QStringList& list, int n, const QString& value);

// Orders list by field n, keeping lines with equal fields in their input
// order (ignore_case: CompareText, else CompareTextCase). With drop_equal, a
// line whose field equals that of an earlier line is left out. With report
// and drop_equal, each line left out gives the pair "Using -" TAB kept line,
// "Skipped -" TAB dropped line, in input order; that duplicate list is
// returned when it is not empty.
std::optional<QStringList> SortByField(QStringList& list, int n, bool ignore_case, bool drop_equal,
                                       bool report);
