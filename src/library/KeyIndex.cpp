#include "library/KeyIndex.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"

#include <algorithm>

QList<int> KeyIndex::Rebuild(const QStringList& records) {
    lines_.clear();
    lines_.reserve(records.size());
    for (qsizetype row = 0; row < records.size(); ++row) {
        const QStringView key = FieldView(records[row], 10);
        QString line;
        line.reserve(key.size() + 12);
        line.append(key).append(QLatin1Char('\t')).append(QString::number(row)).append(QLatin1Char('\t'));
        lines_.append(line);
    }
    std::sort(lines_.begin(), lines_.end(),
              [](const QString& a, const QString& b) { return CompareRecordTextCase(a, b) < 0; });
    QList<int> duplicates;
    for (qsizetype i = 1; i < lines_.size(); ++i) {
        if (FieldView(lines_[i], 1) == FieldView(lines_[i - 1], 1))
            duplicates.append(int(ParseIntField(FieldView(lines_[i], 2)).value_or(-1)));
    }
    return duplicates;
}

int KeyIndex::Find(const QString& key) const {
    const int line = FindByField(lines_, 1, key);
    if (line < 0)
        return -1;
    return int(ParseIntField(FieldView(lines_[line], 2)).value_or(-1));
}
