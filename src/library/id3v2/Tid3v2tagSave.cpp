// Changing frames and saving the tag.
#include "library/id3v2/Tid3v2tag.h"

#include "library/id3v2/FileEdits.h"
#include "library/id3v2/Id3v2Bytes.h"
#include "platform/Zlib.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace id3v2bytes;

namespace {

// Size of the zero-filled chunk that feeds padding into the CRC, so a large padding needs no
// buffer of its own length.
constexpr qint64 kBlock = 16384;
// 2^28: the header's size field has four bytes of 7 bits each, so 268435455 is the largest size it
// can hold.
constexpr qint64 kTagLimit = 268435456;

// Thrown by WriteTag when it cannot seek to the tag's offset; Save catches it and turns it into
// kErrRead.
struct ReadFailure : std::exception {};

// Results carry warnings in the low byte and an error in the high byte, so anything above 255 is a
// failure. Warnings 0x02 with error 5 give 0x0502.
uint16_t WithError(uint16_t result, uint8_t error) {
    return static_cast<uint16_t>((error << 8) | (result & 0xFF));
}

// ISO-8859-1 holds the text, and reads it back: a text ending in 0xFF would read
// as malformed, so it goes into a Unicode encoding as well.
bool Latin1Holds(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return !text.endsWith(QChar(0xFF));
}

// Gives the text bytes without the leading encoding byte, which callers add themselves. 0 is
// Latin-1, 1 is little-endian UTF-16 behind a byte order mark, 2 is big-endian UTF-16 without one,
// and other values fall to UTF-8. The euro sign U+20AC becomes FF FE AC 20 under 1 and 20 AC under
// 2. A terminator is as wide as the encoding's code unit: two zero bytes for UTF-16, one
// otherwise.
QByteArray Encode(const QString& text, uint8_t encoding, bool terminated) {
    QByteArray out;
    switch (encoding) {
    case 0:
        out = text.toLatin1();
        if (terminated)
            out.append('\0');
        break;
    case 1:
    case 2: {
        const bool big_endian = encoding == 2;
        if (!big_endian)
            out.append("\xFF\xFE", 2);
        for (QChar c : text) {
            const char hi = static_cast<char>(c.unicode() >> 8);
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            out.append(big_endian ? hi : lo).append(big_endian ? lo : hi);
        }
        if (terminated)
            out.append(2, '\0');
        break;
    }
    default:
        out = text.toUtf8();
        if (terminated)
            out.append('\0');
        break;
    }
    return out;
}

}  // namespace

// Keeps a non-zero request as it is. Encoding 0 stays only if Latin-1 holds all the texts, because
// a frame has one encoding byte for them together; otherwise a v2.4 tag gets UTF-8 (3) and other
// versions UTF-16 with a mark (1).
uint8_t Tid3v2tag::UsableEncoding(uint8_t requested, std::initializer_list<QString> texts) const {
    if (requested != 0)
        return requested;
    for (const QString& t : texts)
        if (!Latin1Holds(t))
            return MajorVersion == 4 ? 3 : 1;
    return 0;
}

// Overwrites the first frame with this id, or adds one when there is none. Empty text is refused
// with kEmptyData and leaves an existing frame alone, so this method cannot be used to delete.
uint8_t Tid3v2tag::SetTextFrame(const QString& frame_id, const QString& text) {
    if (!IsTextFrameId(frame_id))
        return kNotTextFrame;
    if (text.isEmpty())
        return kEmptyData;
    const uint8_t encoding = UsableEncoding(0, {text});
    const QByteArray data = QByteArray(1, static_cast<char>(encoding)) + Encode(text, encoding, false);
    for (int i = 1; i <= static_cast<int>(Frames.Count()); ++i) {
        if (Frames.GetFrameID(i) == frame_id) {
            Frames.SetPlainData(i, data);
            return kFound;
        }
    }
    // Frame indexes start at 1, which leaves 0 free to report that no frame was added.
    const int i = Frames.AddFrame(frame_id);
    if (i == 0)
        return kNotTextFrame;
    Frames.SetPlainData(i, data);
    return kFound;
}

// The comment argument holds the new content, while description and language pick the frame to
// replace. A language that is not three characters long matches any language. Empty text deletes
// the matching frame, and adds nothing if none matches; that case returns kFound too.
uint8_t Tid3v2tag::SetComment(const COMM& comment, const QString& description, const QString& language) {
    if (comment.Encoding > 3)
        return kBadEncodingByte;
    if (comment.Language.size() != 3)
        return kBadLanguage;
    for (QChar c : comment.Language)
        if (c.unicode() < 0x20 || c.unicode() > 0xFF)
            return kBadLanguage;

    const uint8_t encoding = UsableEncoding(comment.Encoding, {comment.Description, comment.Text});
    QString own_description = comment.Description;
    // Encode appends the terminator itself; a zero already at the end would make a second one,
    // which would be read as the start of the comment text.
    if (own_description.endsWith(QChar(0)))
        own_description.chop(1);
    const QByteArray data = QByteArray(1, static_cast<char>(encoding)) + comment.Language.toLatin1() +
                            Encode(own_description, encoding, true) + Encode(comment.Text, encoding, false);

    for (int i = 1; i <= static_cast<int>(Frames.Count()); ++i) {
        if (Frames.GetFrameID(i) != "COMM")
            continue;
        // A COMM frame that cannot be made readable ends the search with its error, since it might
        // be the one looked for.
        if (const uint8_t r = PrepareForReading(i))
            return r;
        const QByteArray& old = Frames.FrameData(i);
        // The description starts at byte 4, behind one encoding byte and three language bytes.
        const TDecodedText desc = DecodeText(old, 4, ByteAt(old, 0));
        if (desc.Result > 0)
            return desc.Result;
        if (desc.Text != description || (language.size() == 3 && language != QString::fromLatin1(old.mid(1, 3))))
            continue;
        if (comment.Text.isEmpty()) {
            Frames.DeleteFrame(i);
            return kCommentDeleted;
        }
        Frames.SetPlainData(i, data);
        return kFound;
    }
    if (!comment.Text.isEmpty())
        Frames.SetPlainData(Frames.AddFrame("COMM"), data);
    return kFound;
}

// Brings each frame's data into the form its flags ask for: the Is... calls tell what the flags
// want, the State... calls what the data is now. Where the data cannot follow, the flag is changed
// to match it with a warning, or the save stops with an error, depending on DropUnsupported. Must
// run before BuildBody, which writes flags and data as it finds them.
uint16_t Tid3v2tag::PrepareFrames(int version) {
    uint16_t result = 0;
    const int count = static_cast<int>(Frames.Count());
    // Unsynchronisation is all or nothing.
    bool unsync = HeaderFlags & 0x80;
    // One unsynchronised frame, or the header flag, is enough to mark them all.
    for (int i = 1; i <= count; ++i)
        unsync = unsync || Frames.IsUnsynchronised(i);
    if (unsync) {
        HeaderFlags |= 0x80;
        for (int i = 1; i <= count; ++i)
            Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) | 0x02);
    }

    if (TidyFrames) {
        // Runs from the last frame to the first, so a deletion does not shift the indexes still to
        // be visited.
        for (int i = count; i >= 1; --i) {
            if (Frames.IsCompressed(i) && !Frames.HasDataLength(i))
                Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) | 0x01);
            if (Frames.GetDataSize(i) == 0)
                Frames.DeleteFrame(i);
        }
    }
    // Tidying may have removed the last frame, so the caller's earlier count check is not enough.
    if (Frames.Count() == 0)
        return kErrNoFrames << 8;

    const int n = static_cast<int>(Frames.Count());
    if (version == 4) {
        for (int i = 1; i <= n; ++i) {
            if (!Frames.HasDataLength(i) || Frames.GetDataLength(i) != 0)
                continue;
            // The plain length of encrypted data cannot be measured here, so the data length flag
            // is dropped or the save fails.
            if (Frames.StateEncrypted(i)) {
                if (!DropUnsupported)
                    return WithError(result, kErrLengthEncrypted);
                Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) & ~0x01);
                result |= kWarnDropped;
                continue;
            }
            // The length to store is that of the plain data, so both transformations are undone
            // before measuring, unsynchronisation first as the outer one. The loop below applies
            // them again.
            Frames.DeUnsyncFrame(i);
            Frames.DecompressFrame(i);
            Frames.SetDataLength(i, static_cast<uint32_t>(Frames.GetDataSize(i)));
        }
    }

    for (int i = 1; i <= n; ++i) {
        const bool compress = Frames.IsCompressed(i);
        if (compress != Frames.StateCompressed(i)) {
            // zlib has to work on the bytes without unsynchronisation; the step further down puts
            // it back on the final data.
            Frames.DeUnsyncFrame(i);
            if (compress)
                Frames.CompressFrame(i, CompressionLevel);
            else
                Frames.DecompressFrame(i);
            // Data that would not change (encrypted, or broken zlib data) is
            // written as it is, and its flag says so.
            if (Frames.StateCompressed(i) != compress)
                Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) ^ 0x08);
        }
        // No encryption or decryption happens here, so a mismatch can be settled only by flipping
        // the flag to the data's real state.
        if (Frames.IsEncrypted(i) != Frames.StateEncrypted(i)) {
            if (!DropUnsupported)
                return WithError(result, kErrEncryption);
            Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) ^ 0x04);
            result |= kWarnDropped;
        }
        // Comes after compression, because compressed output can contain new 0xFF patterns that
        // need breaking up.
        if (Frames.IsUnsynchronised(i))
            Frames.UnsyncFrame(i);
        else
            Frames.DeUnsyncFrame(i);
        if (Frames.IsGrouped(i) != Frames.StateGrouped(i)) {
            if (!DropUnsupported)
                return WithError(result, kErrGrouping);
            Frames.SetFlags(i, 2, Frames.GetFlags(i, 2) ^ 0x40);
            result |= kWarnDropped;
        }
    }
    return result;
}

// Builds what follows the ten header bytes, up to but not including the padding: the optional
// extended header, then the frames. Padding is passed in because the v2.3 header stores its size
// and the v2.4 CRC covers it. crc is assigned only when the extended header flag is set.
QByteArray Tid3v2tag::BuildBody(int version, uint32_t padding, uint32_t& crc) const {
    const bool v3 = version == 3;
    QByteArray frames;
    for (int i = 1; i <= static_cast<int>(Frames.Count()); ++i) {
        const uint8_t format = Frames.GetFlags(i, 2);
        const QByteArray& data = Frames.FrameData(i);
        QByteArray front;
        frames.append(Frames.GetFrameID(i).toLatin1());
        if (v3) {
            // Sizes and data before unsynchronisation, which covers the whole body.
            const QByteArray plain = Frames.StateUnsynchronised(i) ? TFrameIndex::Resynchronise(data) : data;
            if (format & 0x08)
                PutBigEndian32(front, Frames.GetDataLength(i));
            if (format & 0x04)
                front.append(static_cast<char>(Frames.GetEncryptionMethod(i)));
            if (format & 0x40)
                front.append(static_cast<char>(Frames.GetGroupId(i)));
            PutBigEndian32(frames, static_cast<uint32_t>(plain.size() + front.size()));
            // Frame flags are kept in the v2.4 layout. The v2.3 status bits sit one place higher,
            // so 0x40 becomes 0x80; the format bits on the next line have to be mapped one by one.
            frames.append(static_cast<char>((Frames.GetFlags(i, 1) & 0x70) << 1));
            frames.append(static_cast<char>(((format & 0x08) ? 0x80 : 0) | ((format & 0x04) ? 0x40 : 0) |
                                            ((format & 0x40) ? 0x20 : 0)));
            frames.append(front).append(plain);
        } else {
            // v2.4 wants these extra bytes in another order than v2.3: group, encryption method,
            // data length. Its sizes are synchsafe, where v2.3 uses plain 32-bit numbers.
            if (format & 0x40)
                front.append(static_cast<char>(Frames.GetGroupId(i)));
            if (format & 0x04)
                front.append(static_cast<char>(Frames.GetEncryptionMethod(i)));
            if (format & 0x01)
                PutSynchsafe32(front, Frames.GetDataLength(i));
            PutSynchsafe32(frames, static_cast<uint32_t>(data.size() + front.size()));
            frames.append(static_cast<char>(Frames.GetFlags(i, 1) & 0x70));
            frames.append(static_cast<char>(format & 0x4F));
            frames.append(front).append(data);
        }
    }

    const bool with_crc = ExtFlags & 0x20;
    QByteArray body;
    if (HeaderFlags & 0x40) {
        if (v3) {
            crc = with_crc ? ZlibCrc32(0, frames) : 0;
            // The v2.3 size leaves out its own four bytes: two of flags and four of padding size
            // make 6, and a CRC adds 4.
            PutBigEndian32(body, with_crc ? 10 : 6);
            body.append(static_cast<char>(with_crc ? 0x80 : 0x00)).append('\0');
            PutBigEndian32(body, padding);
            if (with_crc)
                PutBigEndian32(body, crc);
        } else {
            crc = 0;
            if (with_crc) {
                crc = ZlibCrc32(0, frames);
                const QByteArray zeros(static_cast<qsizetype>(std::min<qint64>(kBlock, padding)), '\0');
                // Continues the CRC over the padding's zeros in chunks; a padding of 40000 goes in
                // as 16384, 16384 and 7232.
                for (qint64 left = padding; left > 0; left -= zeros.size())
                    crc = ZlibCrc32(crc, zeros.left(static_cast<qsizetype>(std::min<qint64>(left, zeros.size()))));
            }
            const uint8_t ext = ExtFlags & 0x70;
            // The v2.4 size counts itself: four size bytes, the flag byte count and the flag byte
            // make 6. Each flag then adds a length byte plus its data, so all three together give
            // 6 + 1 + 6 + 2 = 15.
            const uint32_t size = 6 + ((ext & 0x40) ? 1 : 0) + ((ext & 0x20) ? 6 : 0) + ((ext & 0x10) ? 2 : 0);
            PutSynchsafe32(body, size);
            body.append('\x01').append(static_cast<char>(ext));
            if (ext & 0x40)
                body.append('\0');
            if (ext & 0x20) {
                body.append('\x05');
                PutSynchsafe35(body, crc);
            }
            if (ext & 0x10)
                body.append('\x01').append(static_cast<char>(Restrictions));
        }
    }
    body.append(frames);
    if (v3 && (HeaderFlags & 0x80)) {
        body = TFrameIndex::Unsynchronise(body);
        // A last 0xFF could pair with the padding or the audio behind the tag.
        if (body.endsWith('\xFF'))
            body.append('\0');
    }
    return body;
}

uint16_t Tid3v2tag::SaveToFile(const QString& file_name, int version, int64_t offset, int revision) {
    return Save(file_name, version, offset, revision, nullptr);
}

// "=" with 255, -1 and 255 stands for the tag's own file, version, offset and revision.
uint16_t Tid3v2tag::SaveWithTrailer(const TFileEdit& trailer) { return Save("=", 255, -1, 255, &trailer); }

// Checks the file and the state of the tag before WriteTag does the work. A negative offset means
// the tag's known place for "=", and the file's start for a named file.
uint16_t Tid3v2tag::Save(const QString& file_name, int version, int64_t offset, int revision,
                         const TFileEdit* trailer) {
    const QString name = file_name == "=" ? TagFileName : file_name;
    if (offset < 0)
        offset = file_name == "=" ? TagOffset : 0;
    if (ReadResult > 255)
        return kErrDamaged << 8;
    const QFileInfo info(name);
    if (name.isEmpty() || !info.exists() || info.isDir())
        return kErrOpen << 8;
    if (HasReadOnlyOrHiddenAttribute(info))
        return kErrReadOnly << 8;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return kErrOpen << 8;
    uint16_t result = 0;
    try {
        result = WriteTag(file, name, version, offset, revision, trailer);
    } catch (const ReadFailure&) {
        result = kErrRead << 8;
    }
    // After a successful save the tag belongs to this file, so a later "=" writes there.
    if (result <= 255)
        TagFileName = name;
    return result;
}

// Prepares the frames, measures the old tag, settles the padding and replaces the old bytes in one
// set of edits. The version, size and offset fields are updated only once the write has succeeded.
uint16_t Tid3v2tag::WriteTag(QFile& file, const QString& name, int version, int64_t offset, int revision,
                             const TFileEdit* trailer) {
    if (version == 255)
        version = MajorVersion;
    if (revision == 255)
        revision = TagRevision;
    if (version != 3 && version != 4)
        return kErrVersion << 8;
    if (revision != 0)
        return kErrRevision << 8;
    if (Frames.Count() == 0)
        return kErrNoFrames << 8;
    const qint64 file_size = file.size();
    if (file_size < offset)
        return kErrOffset << 8;

    uint16_t result = PrepareFrames(version);
    if (result > 255)
        return result;

    // The old tag's room, an old v2.4 footer included.
    qint64 old_size = 0;
    if (!file.seek(offset))
        throw ReadFailure{};
    const QByteArray old_header = file.read(10);
    if (IsValidTagHeader(old_header)) {
        old_size = 10 + qint64(Synchsafe32(old_header, 6));
        if (ByteAt(old_header, 3) == 4 && (ByteAt(old_header, 5) & 0x10))
            old_size += 10;
        // A tag cut short may claim more bytes than the file has left.
        old_size = std::min(old_size, file_size - offset);
    }

    // No footer is written, so the flag goes.
    HeaderFlags &= 0xE0;
    // The CRC is stored in the extended header, so asking for one forces that header on.
    if (ExtFlags & 0x20)
        HeaderFlags |= 0x40;
    const qint64 unit = std::max<qint64>(1, PaddingUnit);
    // Mode 1 can fill the old tag's room exactly, which leaves the audio where it is. Otherwise
    // the whole file is rounded up to a multiple of unit: 5000 bytes with a unit of 2048 need 1144
    // more to reach 6144. The outer remainder turns a full unit into 0.
    auto padding_for = [&](qint64 tag_size) -> qint64 {
        if (PaddingMode == 1 && tag_size <= old_size && PaddingLimit < PaddingUnit)
            return old_size - tag_size;
        const qint64 new_file_size = file_size - old_size + tag_size;
        return (unit - new_file_size % unit) % unit;
    };
    uint32_t crc = 0;
    qint64 padding = PaddingMode == 0 ? PaddingSize : 0;
    QByteArray body = BuildBody(version, static_cast<uint32_t>(padding), crc);
    // A v2.3 extended header holds the padding's size, which unsynchronisation may
    // lengthen by a byte; a few rounds settle it.
    for (int round = 0; PaddingMode != 0 && round < 4; ++round) {
        const qint64 want = padding_for(10 + body.size());
        if (want == padding)
            break;
        padding = want;
        body = BuildBody(version, static_cast<uint32_t>(padding), crc);
    }
    const qint64 new_size = 10 + body.size() + padding;
    if (new_size - 10 >= kTagLimit)
        return WithError(result, kErrTagTooLarge);

    QByteArray header("ID3");
    header.append(static_cast<char>(version)).append('\0').append(static_cast<char>(HeaderFlags));
    PutSynchsafe32(header, static_cast<uint32_t>(new_size - 10));

    std::vector<TFileEdit> edits{{offset, old_size, header + body + QByteArray(padding, '\0')}};
    // With an old tag ending at 1000, a trailer edit of 200 bytes from 900 becomes one of 100
    // bytes from 1000, so the two edits do not overlap.
    if (trailer) {
        // A trailer that the old tag reaches into (a tag cut short by the file's end)
        // goes behind the new tag.
        TFileEdit behind = *trailer;
        const qint64 tag_end = offset + old_size;
        if (behind.Start < tag_end) {
            behind.OldLength = std::max<qint64>(0, behind.Start + behind.OldLength - tag_end);
            behind.Start = tag_end;
        }
        edits.push_back(std::move(behind));
    }
    // The edits open the file by name, so this handle is released first.
    file.close();
    if (!ApplyFileEdits(name, std::move(edits)).isEmpty())
        return WithError(result, kErrWrite);

    MajorVersion = static_cast<uint8_t>(version);
    TagRevision = static_cast<uint8_t>(revision);
    TagSize = static_cast<uint32_t>(new_size - 10);
    PaddingSize = static_cast<uint32_t>(padding);
    if (ExtFlags & 0x20)
        TagCRC = crc;
    TagOffset = offset;
    // Holds at most warnings here, so the damage check in Save lets the next save through.
    ReadResult = result;
    Modified = false;
    return result;
}
