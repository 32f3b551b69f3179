#include "library/RecordKey.h"

#include "platform/Clock.h"
#include "platform/ShellLink.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The name part of a key appended to key: a scan makes one per file, in one buffer.
void AppendRecordKeyName(QString& key, const QString& path) {
    QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(std::min<qsizetype>(name.size(), IsShortcutFile(path) ? 8 : 4));
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.truncate(at);
    key.reserve(key.size() + name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            key.append(QChar(u - 'a' + 'A'));
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            key.append(c);
    }
}

} // namespace

QString RecordKeyName(const QString& path) {
    QString key;
    AppendRecordKeyName(key, path);
    return key;
}

QString MakeRecordKey(const QString& date_path, const QString& name_path) {
    const QFileInfo info(date_path);
    return MakeRecordKey(info.exists() ? std::optional<quint32>(PackFileDateTime(info.lastModified())) : std::nullopt,
                         name_path);
}

QString MakeRecordKey(std::optional<quint32> packed_modified, const QString& name_path) {
    const qint32 packed = packed_modified ? qint32(*packed_modified) : -1;
    QString key = QString::number(packed);
    AppendRecordKeyName(key, name_path);
    return key;
}

QString AddBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
