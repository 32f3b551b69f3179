#include "library/id3v1/TrackTag.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/TextHelpers.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/GenreLists.h"
#include "library/id3v2/FileEdits.h"
#include "library/id3v2/Tid3v2tag.h"
#include "platform/FileAvailable.h"
#include "platform/FileWindows.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

constexpr qint64 kBlockSize = 128;
constexpr uint8_t kNoGenre = 255;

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

// TrimControl(Field(...)) in one step: a byte up to 32 decodes to a character up
// to 32 and every other byte to one above 32, so the bytes are trimmed first.
QString TrimmedField(const QByteArray& block, qsizetype offset, qsizetype length) {
    qsizetype begin = offset, end = offset + length;
    while (begin < end && uint8_t(block[begin]) <= 32)
        ++begin;
    while (end > begin && uint8_t(block[end - 1]) <= 32)
        --end;
    return Field(block, begin, end - begin);
}

bool ReadBlock(QIODevice& file, qint64 position, QByteArray* block) {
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
    return ReadID3v1Tag(file, info);
}

bool ReadID3v1Tag(QIODevice& file, TMyMpegInfo& info) {
    info.TagKind = 0;
    info.TagRead = false;
    info.HasID3v1 = false;
    const qint64 size = file.size();
    QByteArray block;
    if (!ReadBlock(file, size - kBlockSize, &block) || !block.startsWith("TAG"))
        return false;

    info.Year = TrimmedField(block, 93, 4);
    // Two digits, 00 to 99.
    const int track = TrackNumber(block);
    info.TrackNo = track < 10 ? QString(QLatin1Char('0')) + QChar(char16_t(u'0' + track)) : QString::number(track);
    // 255 is no genre.
    const uint8_t genre = uint8_t(block[127]);
    info.Genre = genre == kNoGenre ? QString() : QString::number(genre);

    QByteArray ext;
    if (ReadBlock(file, size - 2 * kBlockSize, &ext) && ext.startsWith("EXT")) {
        info.Title = TrimControl(Field(block, 3, 30) + Field(ext, 3, 30));
        info.Artist = TrimControl(Field(block, 33, 30) + Field(ext, 33, 30));
        info.Album = TrimControl(Field(block, 63, 30) + Field(ext, 63, 30));
        info.Comment = TrimControl(Field(block, 97, 28) + Field(ext, 97, 15));
    } else {
        info.Title = TrimmedField(block, 3, 30);
        info.Artist = TrimmedField(block, 33, 30);
        info.Album = TrimmedField(block, 63, 30);
        info.Comment = TrimmedField(block, 97, 28);
    }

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
    // Most texts are tidy already and are returned as they are, without a copy.
    if (text.isEmpty() || (text.front() != QLatin1Char(' ') && text.back() != QLatin1Char(' ') &&
                           std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 32; })))
        return text;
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

namespace {

// The number of a genre text "17", "(17)" or "(17)Name" (the name is the number's
// own, so the number decides); empty when the text holds no such number.
QString GenreNumberText(const QString& genre) {
    if (genre.startsWith(QLatin1Char('('))) {
        const qsizetype close = genre.indexOf(QLatin1Char(')'));
        if (close > 1 && IsNumber(genre.mid(1, close - 1)))
            return genre.mid(1, close - 1);
    }
    QString text = genre;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0)
        text.remove(open, 1);
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (close >= 0)
        text.remove(close, 1);
    return IsNumber(text) ? text : QString();
}

// The genre name for a genre number text.
QString GenreFromNumber(const QString& genre) {
    const QString text = GenreNumberText(genre);
    if (text.isEmpty())
        return genre;
    const std::optional<qint64> number = ParseInt64(text);
    if (number && *number >= 0 && *number < ID3GenreNames.size())
        return ID3GenreNames[*number];
    // A number past the list falls back to "Other", and to the number itself
    // when the list is too short to hold that.
    constexpr int kOther = 12;
    if (kOther < ID3GenreNames.size())
        return ID3GenreNames[kOther];
    return text;
}

void ClearTagFields(TMyMpegInfo& info) {
    info.Title.clear();
    info.TrackNo.clear();
    info.Artist.clear();
    info.AlbumArtist.clear();
    info.Album.clear();
    info.Year.clear();
    info.Genre.clear();
    info.Comment.clear();
}

QString TextFrame(Tid3v2tag& tag, const QString& frame_id) {
    QString text;
    if (tag.GetTextFrame(frame_id, text) != Tid3v2tag::kFound)
        return {};
    return text;
}

} // namespace

namespace {

// ReadTrackTag with the ID3v1 read and the ID3v2 load given.
template <typename ReadV1, typename LoadV2>
bool ReadTrackTagWith(const QString& path, TMyMpegInfo& info, Tid3v2tag& tag, ReadV1 read_v1, LoadV2 load_v2) {
    info.TagRead = false;
    info.HasID3v1 = false;
    info.TagKind = 0;
    bool result = read_v1();
    try {
        // A damaged tag still gives the frames read before the damage.
        if (Tid3v2tag::FramesUsable(load_v2(tag))) {
            info.Title = TextFrame(tag, QStringLiteral("TIT2"));
            info.Artist = TextFrame(tag, QStringLiteral("TPE1"));
            info.Album = TextFrame(tag, QStringLiteral("TALB"));
            info.Year = TextFrame(tag, QStringLiteral("TYER"));
            // v2.4 keeps the year in the recording time, "2004-05-06T...".
            if (info.Year.isEmpty())
                info.Year = TextFrame(tag, QStringLiteral("TDRC")).left(4);
            info.Genre = TextFrame(tag, QStringLiteral("TCON"));
            info.TrackNo = TextFrame(tag, QStringLiteral("TRCK"));
            // "3/11": track 3 of 11.
            const qsizetype slash = info.TrackNo.indexOf(QLatin1Char('/'));
            if (slash > 0 && IsNumber(info.TrackNo.left(slash)))
                info.TrackNo = info.TrackNo.left(slash);
            COMM comment;
            // "None" is no language, so a comment of any language matches.
            info.Comment = tag.GetComment(comment, QString(), QStringLiteral("None")) == Tid3v2tag::kFound
                               ? comment.Text : QString();
            if (!info.Title.isEmpty() || !info.Artist.isEmpty() || !info.Album.isEmpty()) {
                info.TagKind = 2;
                result = true;
            }
        }
    } catch (const std::exception&) {
        result = false;
    }

    if (!result) {
        ClearTagFields(info);
        info.TagRead = false;
        return false;
    }
    if (info.TrackNo.isEmpty() || !IsNumber(info.TrackNo))
        info.TrackNo = TrackNoFromFileName(QFileInfo(path).fileName());
    if (info.Comment.startsWith(QLatin1Char('@')))
        info.AlbumArtist = info.Comment.mid(1, 999);
    else
        info.AlbumArtist = info.Artist;
    info.Genre = GenreFromNumber(info.Genre);
    for (QString* field : {&info.Title, &info.TrackNo, &info.Artist, &info.AlbumArtist, &info.Album,
                           &info.Year, &info.Genre, &info.Comment})
        *field = TidyTagText(*field);
    info.TagRead = true;
    return true;
}

} // namespace

bool ReadTrackTag(const QString& path, TMyMpegInfo& info) {
    return ReadTrackTagWith(
        path, info, ID3v2TagObject(), [&] { return ReadID3v1Tag(path, info); },
        [&](Tid3v2tag& tag) { return tag.LoadFromFile(path, 0); });
}

bool ReadTrackTag(FileWindows& file, const QString& path, TMyMpegInfo& info) {
    return ReadTrackTag(file, path, info, ID3v2TagObject());
}

bool ReadTrackTag(FileWindows& file, const QString& path, TMyMpegInfo& info, Tid3v2tag& tag) {
    // A hidden file (its name begins with ".") counts as read-only.
    const bool read_only = !file.OwnerWritable() || QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1).startsWith(QLatin1Char('.'));
    return ReadTrackTagWith(
        path, info, tag, [&] { return ReadID3v1Tag(file, info); },
        [&](Tid3v2tag& loading) { return loading.LoadFromOpenFile(file, path, read_only); });
}

namespace {

// Fits n code points of Windows-1252, one byte each.
bool FitsWindows1252(const QString& text, qsizetype n) {
    const QByteArray bytes = EncodeWindows1252(text);
    return bytes.size() <= n && DecodeWindows1252(bytes) == text;
}

} // namespace

bool TagFitsID3v1(const TMyMpegInfo& info) {
    if (!FitsWindows1252(info.Artist, 30) || !FitsWindows1252(info.Title, 30) ||
        !FitsWindows1252(info.Album, 30) || !FitsWindows1252(info.Comment, 28))
        return false;
    if (IsNumber(info.Genre)) {
        const std::optional<qint64> number = ParseInt64(info.Genre);
        return number && *number >= 0 && *number < ID3GenreNames.size();
    }
    return ID3GenreNames.contains(info.Genre, Qt::CaseInsensitive);
}

namespace {

// The first n code points of the text, so that no cut splits a character.
QString LeftCodePoints(const QString& text, qsizetype n) {
    qsizetype end = 0;
    for (qsizetype count = 0; end < text.size() && count < n; ++count)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

void PutField(QByteArray& block, qsizetype offset, const QString& text, qsizetype length) {
    const QByteArray bytes = EncodeWindows1252(text).left(length);
    block.replace(offset, bytes.size(), bytes);
}

uint8_t GenreByte(const QString& genre) {
    if (genre.isEmpty())
        return kNoGenre;
    if (IsNumber(genre))
        return uint8_t(ParseInt64(genre).value_or(0) & 0xFF);
    for (qsizetype i = 0; i < ID3GenreNames.size(); ++i) {
        if (ID3GenreNames[i].compare(genre, Qt::CaseInsensitive) == 0)
            return uint8_t(i & 0xFF);
    }
    return 12; // "Other"
}

QByteArray BuildID3v1Block(const TMyMpegInfo& info) {
    QByteArray block(kBlockSize, '\0');
    block.replace(0, 3, "TAG");
    PutField(block, 3, info.Title, 30);
    PutField(block, 33, info.Artist.isEmpty() ? info.AlbumArtist : info.Artist, 30);
    PutField(block, 63, info.Album, 30);
    PutField(block, 93, info.Year, 4);
    PutField(block, 97, info.Comment, 28);
    block[126] = IsNumber(info.TrackNo) ? char(ParseInt64(info.TrackNo).value_or(0) & 0xFF) : '\0';
    block[127] = char(GenreByte(info.Genre));
    return block;
}

// The change that puts the block at the end of the file: it replaces the ID3v1
// block there (and blanks an EXT block in front of it, whose texts would otherwise
// be appended to the new ones) or is appended. Empty when the file cannot be read.
std::optional<TFileEdit> ID3v1Edit(const QString& path, const QByteArray& block) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    TFileEdit edit{size, 0, block};
    QByteArray old;
    if (ReadBlock(file, size - kBlockSize, &old) && old.startsWith("TAG")) {
        edit.Start = size - kBlockSize;
        edit.OldLength = kBlockSize;
        QByteArray ext;
        if (ReadBlock(file, size - 2 * kBlockSize, &ext) && ext.startsWith("EXT")) {
            edit.Start -= kBlockSize;
            edit.OldLength += kBlockSize;
            edit.Bytes = QByteArray(kBlockSize, '\0') + block;
        }
    }
    return edit;
}

// Title, artist, album and year written as one blank when empty, so the frame
// replaces the old value.
QString FrameText(const QString& text, qsizetype n = 120) {
    const QString cut = LeftCodePoints(text, n);
    return cut.isEmpty() ? QStringLiteral(" ") : cut;
}

void DeleteFrames(Tid3v2tag& tag, const QString& frame_id) {
    for (int i = static_cast<int>(tag.Frames.Count()); i >= 1; --i) {
        if (tag.Frames.GetFrameID(i) == frame_id)
            tag.Frames.DeleteFrame(i);
    }
}

// Sets the frames of the values on the loaded tag. False, logged, when one of
// them cannot be set.
bool SetID3v2Frames(Tid3v2tag& tag, const TMyMpegInfo& info) {
    auto set = [&](const char* frame_id, const QString& text) {
        const uint8_t result = tag.SetTextFrame(QString::fromLatin1(frame_id), text);
        // An empty genre or track number leaves its frame as it is.
        if (result == Tid3v2tag::kFound || (result == Tid3v2tag::kEmptyData && text.isEmpty()))
            return true;
        WriteEventLog(QString::asprintf("Error #%d! - Could not set ID3V2 frame %s", int(result), frame_id), true);
        return false;
    };
    bool ok = set("TIT2", FrameText(info.Title)) &&
              set("TPE1", FrameText(info.Artist.isEmpty() ? info.AlbumArtist : info.Artist)) &&
              set("TALB", FrameText(info.Album));
    // v2.4 keeps the year in TDRC, v2.3 in TYER; the other one would be a stale copy.
    // An empty year removes TDRC, where a blank is no time stamp.
    if (ok && tag.MajorVersion == 4) {
        DeleteFrames(tag, QStringLiteral("TYER"));
        if (info.Year.isEmpty())
            DeleteFrames(tag, QStringLiteral("TDRC"));
        else
            ok = set("TDRC", info.Year);
    } else if (ok) {
        DeleteFrames(tag, QStringLiteral("TDRC"));
        ok = set("TYER", info.Year.isEmpty() ? QStringLiteral(" ") : info.Year);
    }
    ok = ok && set("TCON", info.Genre) && set("TRCK", info.TrackNo);
    if (!ok)
        return false;
    COMM comment;
    comment.Encoding = 0;
    comment.Language = QStringLiteral("ENG");
    comment.Text = FrameText(info.Comment);
    const uint8_t result = tag.SetComment(comment, QString(), QStringLiteral("None"));
    if (result != Tid3v2tag::kFound && result != Tid3v2tag::kCommentDeleted) {
        WriteEventLog(QString::asprintf("Error #%d! - Could not set ID3V2 frame COMM", int(result)), true);
        return false;
    }
    return true;
}

// Writes the ID3v1 block and, when due, the ID3v2 frames in one change of the
// file: it gets both tags or keeps its old bytes. Every failure is logged.
bool WriteTags(const QString& path, const TMyMpegInfo& info, bool with_id3v2) {
    const std::optional<TFileEdit> trailer = ID3v1Edit(path, BuildID3v1Block(info));
    if (!trailer) {
        WriteEventLog(QStringLiteral("Error! - Could not read the file - ") + path, true);
        return false;
    }
    if (!with_id3v2) {
        const QString reason = ApplyFileEdits(path, {*trailer});
        if (reason.isEmpty())
            return true;
        WriteEventLog(QStringLiteral("Error! - Could not save ID3V1 Tag: ") + reason, true);
        return false;
    }
    try {
        Tid3v2tag& tag = ID3v2TagObject();
        if (!SetID3v2Frames(tag, info))
            return false;
        const uint16_t result = tag.SaveWithTrailer(*trailer);
        if (result >= 256) {
            WriteEventLog(QString::asprintf("Error #%d! - Could not save ID3V2 Tag", int(result)), true);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        WriteEventLog(QStringLiteral("Error saving ID3V2 Tag"), true);
        return false;
    }
}

bool RestoreModificationTime(const QString& path, const QDateTime& time) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

bool WriteTrackTag(const QString& path, const TMyMpegInfo& info) {
    BusySlot busy;
    WriteEventLog(QStringLiteral("Updating ID3 Tag for file ") + path, true);
    if (!FileAvailable(path)) {
        WriteEventLog(QStringLiteral("File not available - ") + path, true);
        return false;
    }
    if (IsReadOnlyFile(path)) {
        WriteEventLog(QStringLiteral("File read-only - ") + path, true);
        return false;
    }
    TMyMpegInfo current;
    if (!ReadFileInfo(path, current))
        return false;
    const bool same = SameFileInfo(info, current);
    if (same && info.HasID3v1)
        return true;

    // Loaded again, so the frames set below surely go into this file's own tag. A
    // damaged tag whose frames are read counts: its old values would win otherwise.
    const bool has_id3v2 = Tid3v2tag::FramesUsable(ID3v2TagObject().LoadFromFile(path, 0));

    const QDateTime modified = QFileInfo(path).lastModified();
    // A file with an ID3v2 tag reads its values from there, so they are updated too.
    bool result = WriteTags(path, info, !same && (!TagFitsID3v1(info) || has_id3v2));
    if (!RestoreModificationTime(path, modified)) {
        WriteEventLog(QStringLiteral("Error! - Could not restore the file date - ") + path, true);
        result = false;
    }
    return result;
}
