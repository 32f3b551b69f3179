#include "library/id3v1/TrackTag.h"

#include "platform/TextFile.h"

#include <QFile>

namespace {

constexpr qint64 kBlockSize = 128;

// Trims characters with codes up to 32 (blanks, zero bytes, control characters) off
// both ends.
QString TrimControl(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString Field(const QByteArray& block, qsizetype offset, qsizetype length) {
    return DecodeWindows1252(block.mid(offset, length));
}

bool ReadBlock(QFile& file, qint64 position, QByteArray* block) {
    if (position < 0 || !file.seek(position))
        return false;
    *block = file.read(kBlockSize);
    return block->size() == kBlockSize;
}

// Track number of an ID3v1.1 block from the bytes at 124 to 126.
int TrackNumber(const QByteArray& block) {
    const int b124 = uint8_t(block[124]), b125 = uint8_t(block[125]), b126 = uint8_t(block[126]);
    int t = b125 != 0 && b126 == 0 ? b125 : b126;
    if ((t == 32 && b124 == 32) || t > 99)
        t = 0;
    return t;
}

} // namespace

bool ReadID3v1Tag(const QString& path, TMyMpegInfo& info) {
    info.TagKind = 0;
    info.TagRead = false;
    info.HasID3v1 = false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    QByteArray block;
    if (!ReadBlock(file, size - kBlockSize, &block) || !block.startsWith("TAG"))
        return false;

    info.Title = Field(block, 3, 30);
    info.Artist = Field(block, 33, 30);
    info.Album = Field(block, 63, 30);
    info.Year = TrimControl(Field(block, 93, 4));
    info.Comment = Field(block, 97, 28);
    info.TrackNo = QStringLiteral("%1").arg(TrackNumber(block), 2, 10, QLatin1Char('0'));
    info.Genre = QString::number(uint8_t(block[127]));

    QByteArray ext;
    if (ReadBlock(file, size - 2 * kBlockSize, &ext) && ext.startsWith("EXT")) {
        info.Title += Field(ext, 3, 30);
        info.Artist += Field(ext, 33, 30);
        info.Album += Field(ext, 63, 30);
        info.Comment += Field(ext, 97, 15);
    }
    info.Title = TrimControl(info.Title);
    info.Artist = TrimControl(info.Artist);
    info.Album = TrimControl(info.Album);
    info.Comment = TrimControl(info.Comment);

    if (info.Title.isEmpty() && info.Artist.isEmpty() && info.Album.isEmpty()) {
        info.TrackNo.clear();
        return false;
    }
    info.TagKind = 1;
    info.TagRead = true;
    info.HasID3v1 = true;
    return true;
}

QString TidyTagText(const QString& text) {
    QString tidy = text;
    for (QChar& c : tidy) {
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    }
    qsizetype begin = 0, end = tidy.size();
    while (begin < end && tidy[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && tidy[end - 1] == QLatin1Char(' '))
        --end;
    return tidy.mid(begin, end - begin);
}

QString UnderscoresToBlanks(const QString& text) {
    QString blanks = text;
    blanks.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return blanks.trimmed();
}
