#include "library/id3v1/RecordTag.h"

#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "library/id3v1/GenreLists.h"

#include <algorithm>

QString RecordGenreName(const LibraryRecords& records, int row, const QStringList& category_names) {
    if (row < 0 || row >= records.Count())
        return {};
    const QString bits = records.GetField(row, 12);
    const qsizetype count = std::min<qsizetype>({32, bits.size(), category_names.size()});
    for (qsizetype c = 0; c < count; ++c) {
        if (bits[c] != QLatin1Char('1'))
            continue;
        const QString name = DropLastChars(category_names[c], 3);
        for (const QString& genre : std::as_const(UserGenreNames)) {
            if (genre.compare(name, Qt::CaseInsensitive) == 0)
                return genre;
        }
    }
    return {};
}
