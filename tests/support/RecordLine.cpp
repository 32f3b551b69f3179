/*
 * Builds and edits tab-separated record lines whose fields are numbered from 1.
 */
#include "support/RecordLine.h"

#include "library/RecordFields.h"

#include <QStringList>

QString RecordLine(std::initializer_list<std::pair<int, QString>> fields, int field_count) {
    QStringList values(field_count);
    // Each n must lie within 1 to field_count; a repeated n keeps its last value.
    for (const auto& [n, value] : fields)
        values[n - 1] = value;
    // join puts tabs only between fields; this one ends the last.
    return values.join('\t') + '\t';
}

QString RecordLine(const QMap<int, QString>& fields) {
    QString line;
    for (int n = 1; n <= RecordFieldCount; ++n)
        line += fields.value(n) + '\t';
    return line;
}

QString WithFields(QString line, std::initializer_list<std::pair<int, QString>> fields) {
    for (const auto& [n, value] : fields)
        line = ReplaceField(line, value, n);
    return line;
}
