#include "library/RecordKey.h"

#include "platform/Clock.h"
#include "platform/ShellLink.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace {

// The part of a file name its key is made of: no folder, no extension, nothing
// from the first "@" on.
QStringView KeyNamePart(const QString& path) {
    QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(std::min<qsizetype>(name.size(), IsShortcutFile(path) ? 8 : 4));
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.truncate(at);
    return name;
}

// Writes the key characters of name to out, which has room for all of name, and
// returns how many: a scan makes a key per file, each in one buffer.
qsizetype WriteKeyName(QStringView name, char16_t* out) {
    char16_t* const begin = out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            *out++ = char16_t(u - 'a' + 'A');
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            *out++ = u;
    }
    return out - begin;
}

} // namespace

QString RecordKeyName(const QString& path) {
    const QStringView name = KeyNamePart(path);
    QString key(name.size(), Qt::Uninitialized);
    key.truncate(WriteKeyName(name, reinterpret_cast<char16_t*>(key.data())));
    return key;
}

QString MakeRecordKey(const QString& date_path, const QString& name_path) {
    const QFileInfo info(date_path);
    return MakeRecordKey(info.exists() ? std::optional<quint32>(PackFileDateTime(info.lastModified())) : std::nullopt,
                         name_path);
}

QString MakeRecordKey(std::optional<quint32> packed_modified, const QString& name_path) {
    const qint32 packed = packed_modified ? qint32(*packed_modified) : -1;
    char digits[16];
    const qsizetype digit_count = std::to_chars(digits, digits + sizeof digits, packed).ptr - digits;
    const QStringView name = KeyNamePart(name_path);
    QString key(digit_count + name.size(), Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(key.data());
    std::copy(digits, digits + digit_count, out);
    key.truncate(digit_count + WriteKeyName(name, out + digit_count));
    return key;
}

QString AddBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
