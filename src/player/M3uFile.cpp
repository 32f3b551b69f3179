/*
 * Turns the bytes of a play list into clean local paths and writes such lists back. ReadM3uFile
 * checks and loads the file, then ParseM3u decodes it, splits it into lines and drops or resolves
 * each one; WriteM3uFile hands its paths on as given.
 */
#include "player/M3uFile.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QString DecodeUtf16(const QByteArray& bytes, bool big_endian) {
    QString text;
    text.reserve(bytes.size() / 2);
    // Starts at 2 to skip the byte-order mark; an odd last byte is dropped.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto hi = uchar(bytes[big_endian ? i : i + 1]);
        const auto lo = uchar(bytes[big_endian ? i + 1 : i]);
        text.append(QChar(char16_t((hi << 8) | lo)));
    }
    return text;
}

QString Decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) return DecodeUtf16(bytes, false);
    if (bytes.startsWith("\xFE\xFF")) return DecodeUtf16(bytes, true);
    return DecodeText(bytes);
}

// A scheme of two or more letters: one letter is a Windows drive.
bool IsUrl(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    // Covers a missing colon (-1) as well as "C:", where it stands at 1.
    if (colon < 2) return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = line[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return line[0].isLetter();
}

}  // namespace

QStringList ParseM3u(const QByteArray& bytes, const QString& base_folder) {
    QStringList paths;
    const QDir base(base_folder);
    for (const QString& raw : SplitTextLines(Decode(bytes))) {
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (IsUrl(line)) {
            const QUrl url(line);
            if (!url.isLocalFile()) continue;
            line = url.toLocalFile();
            if (line.isEmpty()) continue;
        }
        // With base "/m/lists", "..\Rock\a.mp3" becomes "/m/lists/../Rock/a.mp3" and then
        // "/m/Rock/a.mp3". An absolute path skips the replacement, as "\" is a legal character in
        // Unix file names.
        if (!QDir::isAbsolutePath(line)) line = base.filePath(QString(line).replace(u'\\', u'/'));
        paths.append(QDir::cleanPath(line));
    }
    return paths;
}

QStringList ReadM3uFile(const QString& path) {
    QFile file(path);
    // Tested before opening, since opening a named pipe for reading can block until something
    // writes to it.
    if (!QFileInfo(path).isFile()) throw FileError(path, QStringLiteral("Not a regular file"));
    if (!file.open(QIODevice::ReadOnly)) throw FileError(path, QStringLiteral("Cannot open the file for reading"));
    if (file.size() > MaxM3uBytes) throw FileError(path, QStringLiteral("The play list is too large"));
    const QByteArray bytes = file.read(MaxM3uBytes);
    // A failed read can return few or no bytes, which would otherwise pass for a short list.
    if (file.error() != QFileDevice::NoError) throw FileError(path, QStringLiteral("Cannot read the file"));
    return ParseM3u(bytes, QFileInfo(path).absolutePath());
}

void WriteM3uFile(const QString& path, const QStringList& paths) { WriteTextLines(path, paths); }
