#include "library/RecordKey.h"

#include "platform/Clock.h"
#include "platform/ShellLink.h"

#include <QFileInfo>

QString RecordKeyName(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(IsShortcutFile(name) ? 8 : 4);
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.truncate(at);
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            key.append(QChar(u - 'a' + 'A'));
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            key.append(c);
    }
    return key;
}

QString MakeRecordKey(const QString& date_path, const QString& name_path) {
    const QFileInfo info(date_path);
    return MakeRecordKey(info.exists() ? std::optional<quint32>(PackFileDateTime(info.lastModified())) : std::nullopt,
                         name_path);
}

QString MakeRecordKey(std::optional<quint32> packed_modified, const QString& name_path) {
    const qint32 packed = packed_modified ? qint32(*packed_modified) : -1;
    return QString::number(packed) + RecordKeyName(name_path);
}

QString AddBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
