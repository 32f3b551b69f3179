/*
 * Keeps the user's choice of export fields in a small text file and turns that choice plus the
 * record lines into the export text. The choice is a plain list passed in by the caller; the class
 * holds no state of its own. The list operations change it in place and return the row to select
 * next, so the caller should carry that row into its next call.
 */
#include "library/DBExport.h"

#include "library/RecordFields.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>

QString DBExport::ExportListPath(const QString& user_folder) {
    return QDir(user_folder).filePath(QStringLiteral("ExportList.vle"));
}

QList<ExportField> DBExport::LoadExportList(const QString& user_folder) {
    QList<ExportField> choice;
    QFile file(ExportListPath(user_folder));
    if (!file.open(QIODevice::ReadOnly))
        return choice;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& bytes : lines) {
        const QString line = DecodeTextLine(bytes);
        const QStringList parts = line.split(QLatin1Char('\t'));
        // The saved file ends with a line break, so the split yields an empty last piece; it has
        // no TAB and is dropped here.
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const int field = parts[1].trimmed().toInt(&ok);
        // toInt gives 0 on failure, which is an accepted field number, so ok must be tested as
        // well.
        if (!ok || field < 0 || field > RecordFieldCount)
            continue;
        choice.append(ExportField{parts[0].trimmed(), field});
    }
    return choice;
}

void DBExport::SaveExportList(const QString& user_folder, const QList<ExportField>& choice) {
    QByteArray bytes;
    for (const ExportField& f : choice)
        bytes += (f.caption + QLatin1Char('\t') + QString::number(f.field) + QStringLiteral("\t\r\n")).toUtf8();
    WriteFileAtomically(ExportListPath(user_folder), bytes);
}

QList<ExportField> DBExport::AvailableFields(const ColumnTable& table) {
    QList<ExportField> fields;
    // In the standard table entries 50 to 53 are empty and come out with no caption and field 0.
    for (int i = 1; i <= ColumnTableSize; ++i)
        fields.append(ExportField{table.Entry(i).caption, table.Entry(i).field});
    return fields;
}

QByteArray DBExport::ExportText(const QList<ExportField>& choice, const QStringList& records) {
    QString text;
    for (const ExportField& f : choice)
        text += f.caption + QLatin1Char('\t');
    text += QStringLiteral("\r\n");
    for (const QString& record : records) {
        // Runs over the same choice as the captions line, so values and captions stay in the same
        // columns.
        for (const ExportField& f : choice) {
            text += FieldView(record, f.field);
            text += QLatin1Char('\t');
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

int DBExport::Add(QList<ExportField>& choice, const ExportField& field) {
    choice.append(field);
    return int(choice.size()) - 1;
}

int DBExport::Remove(QList<ExportField>& choice, int selected) {
    if (selected < 0 || selected >= choice.size())
        return -1;
    choice.removeAt(selected);
    // The selection stays at the same row, now the next field, or moves to the new last one: of
    // three rows, removing row 2 selects row 1.
    return choice.isEmpty() ? -1 : std::min(selected, int(choice.size()) - 1);
}

int DBExport::MoveUp(QList<ExportField>& choice, int selected) {
    if (selected < 0 || selected >= choice.size())
        return -1;
    if (selected == 0)
        return 0;
    choice.swapItemsAt(selected, selected - 1);
    // The selection follows the moved field, so repeated calls carry it to the top.
    return selected - 1;
}

int DBExport::MoveDown(QList<ExportField>& choice, int selected) {
    if (selected < 0 || selected >= choice.size())
        return -1;
    if (selected + 1 == choice.size())
        return selected;
    choice.swapItemsAt(selected, selected + 1);
    return selected + 1;
}
