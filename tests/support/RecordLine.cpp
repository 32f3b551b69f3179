#include "support/RecordLine.h"

#include <QStringList>

QString RecordLine(std::initializer_list<std::pair<int, QString>> fields, int field_count) {
    QStringList values(field_count);
    for (const auto& [n, value] : fields)
        values[n - 1] = value;
    return values.join('\t') + '\t';
}
