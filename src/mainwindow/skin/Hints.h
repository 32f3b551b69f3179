#pragma once
// The hints of the main window's controls, read from "ToolTips.txt": lines of
// a code, one blank and a text, "^" in the text a line break. Each code names
// its controls; a few carry a long-hint part after "|" ("p" or "x"), which the
// program keeps in the hint but does not show. User-interface thread only.
#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

// The texts by code: every "^" a line break and "|" appended. A line without a
// blank has an empty code and gives nothing.
QHash<QString, QString> ParseToolTips(const QStringList& lines);

// One control's hint: its code, the control's name, the long-hint part, and
// whether [Help] ShowListHints governs it (the four lists).
struct HintTarget {
    const char* code;
    QString control;
    const char* long_part;
    bool list_hint;
};
const QList<HintTarget>& HintTargets();

// LoadHints: sets the hints of the window's controls from "ToolTips.txt" in
// program_folder (nothing when it is missing); every hint empty with
// show_hints off, the lists' too with show_list_hints off. The full hint, long
// part included, goes into the control's "hint" property; the tool tip shows
// the part before "|".
void LoadHints(QWidget& window, const QString& program_folder, bool show_hints, bool show_list_hints);
