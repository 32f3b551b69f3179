#pragma once
// The text export of the library: the chosen fields (caption and record field, in order,
// a field may stand twice), kept in "ExportList.vle" of the user folder, and the
// tab-separated file they make of every record. User-interface thread only.
#include "library/ColumnTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ExportField {
    QString caption;
    int field = 0;
    bool operator==(const ExportField&) const = default;
};

class DBExport {
public:
    // "ExportList.vle" of a user folder.
    static QString ExportListPath(const QString& user_folder);

    // The choice from the file: caption TAB field number TAB per line, each trimmed; a
    // line without a field number 0..53 is skipped. Missing file: an empty choice.
    static QList<ExportField> LoadExportList(const QString& user_folder);
    // Writes the choice (an empty choice gives an empty file). Throws FileError.
    static void SaveExportList(const QString& user_folder, const QList<ExportField>& choice);

    // The available fields: column-table entries 1..53 in table order.
    static QList<ExportField> AvailableFields(const ColumnTable& table = ColumnTable::Standard());

    // The export: the captions line, then one line per record of the chosen fields
    // (trimmed), each value followed by a TAB, lines ended by CR LF.
    static QByteArray ExportText(const QList<ExportField>& choice, const QStringList& records);

    // The list operations on a choice with a selected row (-1 for none); each returns the
    // row selected after, -1 when none.
    static int Add(QList<ExportField>& choice, const ExportField& field);
    static int Remove(QList<ExportField>& choice, int selected);
    static int MoveUp(QList<ExportField>& choice, int selected);
    static int MoveDown(QList<ExportField>& choice, int selected);
};
