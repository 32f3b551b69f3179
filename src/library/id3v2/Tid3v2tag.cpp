// Loading a tag and reading its texts. Saving is in Tid3v2tagSave.cpp.
#include "library/id3v2/Tid3v2tag.h"

#include "library/id3v2/Id3v2Bytes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace id3v2bytes;

namespace {

constexpr qint64 kChunk = 16384;

// Both failure types are thrown while a tag is being read and caught in ReadFromDevice, which
// turns them into kErrRead and kErrInOut.
struct ReadFailure : std::exception {};
struct SeekFailure : std::exception {};

// The tag's bytes behind its header, read from the device in 16 KB pieces and,
// for a v2.3 tag with the unsynchronisation flag, resynchronised as they arrive,
// so a tag of any size is read with a small working buffer.
class TagStream {
public:
    // The device must already stand at the first byte behind the ten-byte tag header. raw_size
    // counts the bytes as stored, before resynchronisation removes some.
    TagStream(QIODevice& device, qint64 raw_size, bool unsync)
        : device_(device), raw_left_(raw_size), unsync_(unsync) {}

    // Tag bytes not yet taken; an upper bound while resynchronisation may still
    // remove bytes.
    qint64 Left() const { return (buf_.size() - pos_) + raw_left_ + reverser_.Held(); }
    // Bytes taken so far.
    qint64 Taken() const { return taken_; }

    // Appends up to n bytes to out; fewer at the tag's end. Throws ReadFailure.
    qint64 Take(qint64 n, QByteArray& out) {
        qint64 got = 0;
        while (got < n) {
            // Fill clears the buffer first, so it may run only once the buffer is used up. The
            // loop lets a single call span several 16 KB pieces.
            if (pos_ == buf_.size() && !Fill())
                break;
            const qint64 part = std::min(n - got, buf_.size() - pos_);
            out.append(buf_.constData() + pos_, part);
            pos_ += part;
            got += part;
        }
        // Counted after resynchronisation, so this can be less than the number of bytes read from
        // the device.
        taken_ += got;
        return got;
    }

    // Puts bytes just taken back in front of the rest.
    void PushBack(const QByteArray& bytes) {
        // The bytes must be the ones taken last. They are put before the unread rest, so this also
        // works when Take refilled the buffer in between.
        buf_ = bytes + buf_.mid(pos_);
        pos_ = 0;
        taken_ -= bytes.size();
    }

    // Takes everything that is left; returns the count.
    qint64 SkipRest() {
        // The padding is really read rather than sought over: its size after resynchronisation is
        // needed for the count, and a failing read still throws.
        qint64 got = buf_.size() - pos_;
        pos_ = buf_.size();
        while (Fill()) {
            got += buf_.size();
            pos_ = buf_.size();
        }
        taken_ += got;
        return got;
    }

private:
    // Replaces the used-up buffer with the next piece; false means that no raw bytes are left.
    bool Fill() {
        buf_.clear();
        pos_ = 0;
        while (buf_.isEmpty() && raw_left_ > 0) {
            const qint64 want = std::min(kChunk, raw_left_);
            QByteArray raw = device_.read(want);
            // A short read is a failure and not an end of data, because the callers have checked
            // that the whole tag lies inside the file.
            if (raw.size() != want)
                throw ReadFailure{};
            raw_left_ -= want;
            if (unsync_) {
                reverser_.Feed(raw.constData(), raw.size(), buf_);
                // Finish must wait for the last piece: a 0x00 behind 0xFF at the end of an earlier
                // piece can be judged only by the first byte of the next one.
                if (raw_left_ == 0)
                    reverser_.Finish(buf_);
            } else {
                buf_ = std::move(raw);
            }
        }
        return !buf_.isEmpty();
    }

    QIODevice& device_;
    // Stored tag bytes not yet read from the device.
    qint64 raw_left_;
    bool unsync_;
    UnsyncReverser reverser_;
    QByteArray buf_;
    // The unread bytes of buf_ start here; pos_ == buf_.size() means that a refill is due.
    qint64 pos_ = 0;
    qint64 taken_ = 0;
};

// Replaces the error byte and keeps the warnings: 0x0010 with error 0xFE becomes 0xFE10.
uint16_t WithError(uint16_t result, uint8_t error) {
    return static_cast<uint16_t>((error << 8) | (result & 0xFF));
}

// Tells where the frames end. The bytes may be fewer than ten at the tag's end, and a single
// non-zero byte is enough to make them a frame header, unless they begin with "MP3e".
bool IsPadding(const QByteArray& h) {
    if (h.startsWith("MP3e"))
        return true;
    for (char c : h)
        if (c != 0)
            return false;
    return true;
}

// Four (v2.3, v2.4) or three (v2.2) letters A-Z or digits.
bool IsFrameId(const QByteArray& id) {
    // Checks the characters and not the length, so callers must pass exactly the identifier's
    // bytes. Lower-case letters are refused here, whereas AddFrame upper-cases first.
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return !id.isEmpty();
}

// The v2.2 frames the library reads, by their v2.3 names; the rest are left out.
QString V23FrameId(const QByteArray& id) {
    static const char* const kNames[][2] = {{"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TAL", "TALB"},
                                            {"TRK", "TRCK"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"COM", "COMM"}};
    for (const auto& name : kNames)
        if (id == name[0])
            return QString::fromLatin1(name[1]);
    return {};
}

}  // namespace

// Warnings do not matter here: 0xFE10 gives error 0xFE and is usable. After kErrFrameId or
// kErrDamaged the frames read before the bad one are still in the list.
bool Tid3v2tag::FramesUsable(uint16_t result) {
    const uint8_t error = result >> 8;
    return error == 0 || error == kErrFrameId || error == kErrDamaged;
}

bool Tid3v2tag::HasReadOnlyOrHiddenAttribute(const QFileInfo& info) {
    // The owner's write bit stands for the read-only attribute (root may write
    // anything, so access rights would not show it).
    return !(info.permissions() & QFileDevice::WriteOwner) || info.isHidden();
}

// Must run before ReadFromDevice, since ReadTag works from TagOffset. The frames, the file name
// and the save settings are not touched, so the callers clear or set what they need themselves.
void Tid3v2tag::ResetHeader(int64_t offset) {
    MajorVersion = 3;
    TagRevision = 0;
    TagSize = 0;
    HeaderFlags = 0;
    ExtFlags = 0;
    PaddingSize = 0;
    ExtHeaderSize = 0;
    TagCRC = 0;
    Restrictions = 0;
    ReadResult = 0;
    Modified = false;
    TagOffset = offset;
}

uint16_t Tid3v2tag::LoadFromFile(const QString& path, int64_t offset) {
    Frames.Clear();
    // Named before anything is checked, so a later save with "=" never goes to
    // the file loaded before this one.
    TagFileName = path;
    FileReadOnly = false;
    ResetHeader(offset);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return kErrOpen << 8;
    FileReadOnly = HasReadOnlyOrHiddenAttribute(info);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kErrOpen << 8;
    return ReadFromDevice(file, offset);
}

uint16_t Tid3v2tag::LoadFromOpenFile(QIODevice& file, const QString& path, bool read_only) {
    Frames.Clear();
    TagFileName = path;
    FileReadOnly = read_only;
    ResetHeader(0);
    return ReadFromDevice(file, 0);
}

// Uses the same reading path as a file, through a read-only QBuffer; the file name is cleared
// because there is no file to save back to.
uint16_t Tid3v2tag::LoadFromBuffer(const QByteArray& bytes, int64_t offset) {
    TagFileName.clear();
    FileReadOnly = false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromDevice(buffer, offset);
}

uint16_t Tid3v2tag::LoadFromDevice(QIODevice& device, int64_t offset) {
    Frames.Clear();
    ResetHeader(offset);
    return ReadFromDevice(device, offset);
}

// Expects cleared frames and a reset header. An offset equal to the file size is refused as well,
// because no byte stands there.
uint16_t Tid3v2tag::ReadFromDevice(QIODevice& device, int64_t offset) {
    const qint64 file_size = device.size();
    if (offset < 0 || offset >= file_size)
        return kErrOffset << 8;
    try {
        if (!device.seek(offset))
            throw SeekFailure{};
        return ReadTag(device, file_size);
    } catch (const ReadFailure&) {
        // Warnings gathered before the failure stay in the low byte. FramesUsable answers false
        // for both errors, so frames read up to that point do not count as a loaded tag.
        ReadResult = WithError(ReadResult, kErrRead);
    } catch (const SeekFailure&) {
        ReadResult = WithError(ReadResult, kErrInOut);
    }
    return ReadResult;
}

uint16_t Tid3v2tag::ReadTag(QIODevice& device, int64_t file_size) {
    if (file_size - TagOffset < 10)
        return kErrNoTag << 8;
    const QByteArray h = device.read(10);
    if (h.size() != 10)
        throw ReadFailure{};
    if (!IsValidTagHeader(h))
        return kErrNoTag << 8;
    MajorVersion = ByteAt(h, 3);
    TagRevision = ByteAt(h, 4);
    if ((MajorVersion < 2 || MajorVersion > 4) || (TagRevision != 0 && !AcceptRevisions))
        return kErrVersion << 8;
    if (MajorVersion == 2)
        return ReadTagV22(device, file_size, h);

    const bool v3 = MajorVersion == 3;
    uint16_t& result = ReadResult;
    // From here on result is ReadResult itself, so errors and warnings also stay in the object.
    // The returns above leave ReadResult at 0.
    result = TagRevision != 0 ? kWarnRevision : 0;
    const uint8_t flags = ByteAt(h, 5);
    // v2.3 defines three header flags and v2.4 four. Undefined bits raise a warning and are not
    // kept: v2.3 flags 0x90 give HeaderFlags 0x80.
    HeaderFlags = flags & (v3 ? 0xE0 : 0xF0);
    if (flags & (v3 ? 0x1F : 0x0F))
        result |= kWarnHeaderFlags;
    // Synchsafe numbers carry seven bits in each byte: 00 00 02 01 is 2 * 128 + 1 = 257. With
    // TagOffset 0 such a tag needs a file of at least 267 bytes.
    TagSize = Synchsafe32(h, 6);
    if (file_size < TagOffset + TagSize + 10)
        return result = WithError(result, kErrTagPastFile);

    // Whole-tag unsynchronisation is reversed here for v2.3 only. In v2.4 it belongs to the single
    // frames, whose data is stored as it stands and marked with format bit 0x02.
    TagStream stream(device, TagSize, v3 && (HeaderFlags & 0x80));
    bool missing_ext_header = false;
    ExtHeaderSize = 0;
    ExtFlags = 0;
    PaddingSize = 0;
    TagCRC = 0;
    Restrictions = 0;
    Modified = false;
    // A tag too small to hold an extended header and anything behind it is read as if the flag
    // were not set.
    if ((HeaderFlags & 0x40) && stream.Left() > (v3 ? 10 : 6)) {
        QByteArray e;
        if (v3) {
            if (stream.Take(10, e) != 10)
                return result = WithError(result, kErrDamaged);
            // The v2.3 size leaves out its own four bytes: 6 covers two flag bytes and the padding
            // size, 10 a CRC as well. Such a size starts with zero bytes, which IsFrameId refuses,
            // so a real header is not mistaken for a frame.
            ExtHeaderSize = BigEndian32(e, 0);
            if (IsFrameId(e.left(4)) && ExtHeaderSize != 6 && ExtHeaderSize != 10) {
                // The flag is set but a frame stands there: the frames are read,
                // and the result tells of the damage.
                stream.PushBack(e);
                ExtHeaderSize = 0;
                missing_ext_header = true;
            } else {
                // The v2.3 CRC bit is kept at its v2.4 place, so that CRCPresent works for both
                // versions.
                if (ByteAt(e, 4) & 0x80)
                    ExtFlags = 0x20;
                if ((ByteAt(e, 4) & 0x7F) || ByteAt(e, 5))
                    result |= kWarnExtFlags;
                PaddingSize = BigEndian32(e, 6);
                if (ExtFlags && ExtHeaderSize == 10) {
                    QByteArray crc;
                    if (stream.Take(4, crc) != 4)
                        return result = WithError(result, kErrDamaged);
                    TagCRC = BigEndian32(crc, 0);
                }
            }
        } else {
            if (stream.Take(4, e) != 4)
                return result = WithError(result, kErrDamaged);
            ExtHeaderSize = Synchsafe32(e, 0);
            // Letters can also form a synchsafe number, so the bytes count as a frame only when
            // the size is impossible too. "TIT2" would be 177367602, more than an ordinary tag has
            // left.
            if (IsFrameId(e) && (ExtHeaderSize < 6 || ExtHeaderSize - 4 > stream.Left())) {
                stream.PushBack(e);
                ExtHeaderSize = 0;
                missing_ext_header = true;
            }
        }
        if (!v3 && !missing_ext_header) {
            // The v2.4 size includes its own four bytes; 6 is the least, with a flag count and one
            // flag byte. Testing for less than 6 first keeps the unsigned subtraction from
            // wrapping.
            if (ExtHeaderSize < 6 || ExtHeaderSize - 4 > stream.Left())
                return result = WithError(result, kErrDamaged);
            const qint64 rest = ExtHeaderSize - 4;
            if (stream.Take(rest, e) != rest)
                return result = WithError(result, kErrDamaged);
            // e still starts with the four size bytes, so the flag count is at index 4 and the
            // first flag byte at 5.
            const int flag_bytes = ByteAt(e, 4);
            if (flag_bytes == 0 || 5 + flag_bytes > e.size())
                return result = WithError(result, kErrDamaged);
            const uint8_t ext = ByteAt(e, 5);
            ExtFlags = ext & 0x70;
            if ((ext & 0x8F) || flag_bytes > 1)
                result |= kWarnExtFlags;
            // Each set flag is followed, in bit order, by a length byte and its data.
            qsizetype pos = 5 + flag_bytes;
            // The undefined bit 0x80 is walked too, because its data has to be stepped over to
            // reach the rest. With one flag byte 0x60, e[6] is the update flag's length 0, e[7]
            // the CRC's length 5, and the CRC lies in e[8] to e[12].
            for (uint8_t bit : {uint8_t(0x80), uint8_t(0x40), uint8_t(0x20), uint8_t(0x10)}) {
                if (!(ext & bit))
                    continue;
                if (pos >= e.size())
                    return result = WithError(result, kErrDamaged);
                const int len = ByteAt(e, pos++);
                // Synchsafe35 reads five bytes, so a shorter CRC field is refused before it is
                // decoded.
                if (pos + len > e.size() || (bit == 0x20 && len < 5))
                    return result = WithError(result, kErrDamaged);
                if (bit == 0x20)
                    TagCRC = Synchsafe35(e, pos);
                else if (bit == 0x10 && len > 0)
                    Restrictions = ByteAt(e, pos);
                pos += len;
            }
        }
    }

    while (stream.Left() > 0) {
        // The 10 stands for the tag header. Taken() counts resynchronised bytes, so in an
        // unsynchronised v2.3 tag this is the place after resynchronisation.
        const qint64 frame_offset = 10 + stream.Taken();
        QByteArray fh;
        stream.Take(10, fh);
        if (fh.isEmpty())
            break;
        if (IsPadding(fh)) {
            // The bytes already taken as a frame header belong to the padding: 10 taken and 1014
            // skipped make 1024. A size given by a v2.3 extended header is kept and merely
            // compared; otherwise the count found becomes PaddingSize.
            const qint64 found = fh.size() + stream.SkipRest();
            if (v3 && PaddingSize != 0) {
                if (found != PaddingSize)
                    result |= kWarnPadding;
            } else {
                PaddingSize = static_cast<uint32_t>(found);
            }
            break;
        }
        if (fh.size() < 10) {
            // PaddingSize can be non-zero here only from a v2.3 extended header. A short remainder
            // then ends the frames quietly; without it the tag is damaged.
            if (PaddingSize != 0)
                break;
            return result = WithError(result, kErrDamaged);
        }
        // The frame is added before its size is checked, so the damage returns below delete it
        // again and leave the complete frames before it in the list.
        const int i = Frames.AddFrame(QString::fromLatin1(fh.left(4)));
        if (i == 0)
            return result = WithError(result, kErrFrameId);
        // The same bytes differ by version: 00 00 01 00 is 256 in v2.3 and 128 in v2.4.
        const uint32_t size = v3 ? BigEndian32(fh, 4) : Synchsafe32(fh, 4);
        if (size > stream.Left() || (v3 && frame_offset + 10 + size > 268435456)) {
            Frames.DeleteFrame(i);
            return result = WithError(result, kErrDamaged);
        }
        uint8_t status = ByteAt(fh, 8);
        uint8_t format = ByteAt(fh, 9);
        if (v3) {
            // Moves the three v2.3 status bits to their v2.4 places: 0xA0 becomes 0x50, tag alter
            // preservation and read only.
            status = (status >> 1) & 0x70;
            const uint8_t f3 = format;
            format = 0;
            // A compressed v2.3 frame carries its uncompressed size, so the data length bit is set
            // along with the compression bit. Format 0xC0, compressed and encrypted, becomes 0x0D.
            if (f3 & 0x80)
                format |= 0x08 | 0x01;
            if (f3 & 0x40)
                format |= 0x04;
            if (f3 & 0x20)
                format |= 0x40;
        } else if (HeaderFlags & 0x80) {
            // A v2.4 header's flag says that every frame is unsynchronised.
            format |= 0x02;
        }
        // Size of the values between frame header and data, which the frame's size includes. For
        // v2.3 the four length bytes go with compression, for v2.4 with the data length bit: a
        // v2.4 format of 0x49 gives 1 + 4 = 5.
        uint32_t front = 0;
        if (v3)
            front = ((format & 0x08) ? 4 : 0) + ((format & 0x04) ? 1 : 0) + ((format & 0x40) ? 1 : 0);
        else
            front = ((format & 0x40) ? 1 : 0) + ((format & 0x04) ? 1 : 0) + ((format & 0x01) ? 4 : 0);
        QByteArray values;
        // Testing size against front first keeps size - front below from wrapping.
        if (size < front || stream.Take(front, values) != front) {
            Frames.DeleteFrame(i);
            return result = WithError(result, kErrDamaged);
        }
        qsizetype pos = 0;
        // The order differs: v2.3 has length, encryption method, group; v2.4 has group, encryption
        // method, length. Reading in the wrong order would mix up the values whenever more than
        // one is present.
        if (v3) {
            if (format & 0x08) {
                Frames.SetDataLength(i, BigEndian32(values, pos));
                pos += 4;
            }
            if (format & 0x04)
                Frames.SetEncryptionMethod(i, ByteAt(values, pos++));
            if (format & 0x40)
                Frames.SetGroupId(i, ByteAt(values, pos++));
        } else {
            if (format & 0x40)
                Frames.SetGroupId(i, ByteAt(values, pos++));
            if (format & 0x04)
                Frames.SetEncryptionMethod(i, ByteAt(values, pos++));
            if (format & 0x01)
                Frames.SetDataLength(i, Synchsafe32(values, pos));
        }
        // The data is read straight into the list's entry. The reference must not be used once
        // frames are added or deleted.
        QByteArray& data = Frames.FrameData(i);
        if (stream.Take(size - front, data) != size - front) {
            Frames.DeleteFrame(i);
            return result = WithError(result, kErrDamaged);
        }
        Frames.SetOffset(i, static_cast<int32_t>(frame_offset));
        Frames.SetHeaderLength(i, static_cast<int32_t>(10 + front));
        // State and flags start out equal because the data is held just as it was stored;
        // PrepareForReading undoes the transformations when a text is asked for.
        Frames.SetStateFlags(i, 1, status);
        Frames.SetStateFlags(i, 2, format);
        Frames.SetFlags(i, 1, status);
        Frames.SetFlags(i, 2, format);
    }
    // Set last, so that the frames are read first; FramesUsable accepts this result.
    if (missing_ext_header)
        result = WithError(result, kErrDamaged);
    return result;
}

uint16_t Tid3v2tag::ReadTagV22(QIODevice& device, int64_t file_size, const QByteArray& h) {
    uint16_t& result = ReadResult;
    // The revision has to be looked at before it is set to 0 below.
    result = TagRevision != 0 ? kWarnRevision : 0;
    const uint8_t flags = ByteAt(h, 5);
    // Held as v2.3 frames, so a save writes a v2.3 tag in its place.
    MajorVersion = 3;
    TagRevision = 0;
    HeaderFlags = flags & 0x80;
    if (flags & 0x3F)
        result |= kWarnHeaderFlags;
    TagSize = Synchsafe32(h, 6);
    if (file_size < TagOffset + TagSize + 10)
        return result = WithError(result, kErrTagPastFile);
    // The v2.2 compression flag has no defined scheme: such a tag cannot be read.
    if (flags & 0x40)
        return result = WithError(result, kErrVersion);
    ExtHeaderSize = 0;
    ExtFlags = 0;
    PaddingSize = 0;
    TagCRC = 0;
    Restrictions = 0;
    Modified = false;

    TagStream stream(device, TagSize, HeaderFlags & 0x80);
    while (stream.Left() > 0) {
        const qint64 frame_offset = 10 + stream.Taken();
        QByteArray fh;
        // v2.2 frame headers have six bytes: a three-character identifier and a three-byte size,
        // without flags.
        stream.Take(6, fh);
        if (fh.isEmpty())
            break;
        if (fh.count('\0') == fh.size()) {
            PaddingSize = static_cast<uint32_t>(fh.size() + stream.SkipRest());
            break;
        }
        if (fh.size() < 6) {
            if (PaddingSize != 0)
                break;
            return result = WithError(result, kErrDamaged);
        }
        if (!IsFrameId(fh.left(3)))
            return result = WithError(result, kErrFrameId);
        // A plain 24-bit big-endian number: 00 01 02 is 258.
        const uint32_t size = uint32_t(ByteAt(fh, 3)) << 16 | uint32_t(ByteAt(fh, 4)) << 8 | ByteAt(fh, 5);
        if (size > stream.Left())
            return result = WithError(result, kErrDamaged);
        // Read before the identifier is looked up, so that a frame left out is still stepped over
        // and the next header is found.
        QByteArray data;
        if (stream.Take(size, data) != size)
            return result = WithError(result, kErrDamaged);
        const QString id = V23FrameId(fh.left(3));
        if (id.isEmpty())
            continue;
        // The names from V23FrameId are valid identifiers, so the index needs no check for 0.
        const int i = Frames.AddFrame(id);
        Frames.FrameData(i) = std::move(data);
        Frames.SetOffset(i, static_cast<int32_t>(frame_offset));
        Frames.SetHeaderLength(i, 6);
    }
    return result;
}

// Changes the frame in place. Unsynchronisation is the outermost layer and has to go first: zlib
// cannot read data with the extra zero bytes in it. kFound is 0, which callers take as leave to go
// on.
uint8_t Tid3v2tag::PrepareForReading(int i) {
    if (Frames.IsUnsynchronised(i))
        Frames.DeUnsyncFrame(i);
    if (Frames.IsEncrypted(i))
        return kEncrypted;
    if (Frames.IsCompressed(i)) {
        // The state is tested instead of the return value, because -2 (a size other than the
        // stated one) still leaves inflated data that can be read.
        Frames.DecompressFrame(i);
        // Data that would not inflate is not text.
        if (Frames.StateCompressed(i))
            return kMalformedText;
    }
    if (Frames.GetDataSize(i) == 0)
        return kEmptyData;
    return kFound;
}


uint8_t Tid3v2tag::GetTextFrame(const QString& frame_id, QString& text) {
    text.clear();
    if (!IsTextFrameId(frame_id))
        return kNotTextFrame;
    for (int i = 1; i <= static_cast<int>(Frames.Count()); ++i) {
        if (!Frames.HasFrameID(i, frame_id))
            continue;
        // A frame that cannot be read ends the search with its result, while one whose text
        // decodes to nothing lets the next frame of that identifier be tried.
        if (const uint8_t r = PrepareForReading(i))
            return r;
        const QByteArray& data = Frames.FrameData(i);
        // Byte 0 is the encoding and the text starts at 1. PrepareForReading has made sure that
        // byte 0 exists.
        TDecodedText decoded = DecodeText(data, 1, ByteAt(data, 0));
        text = decoded.Text;
        if (decoded.Result > 0)
            return decoded.Result;
        if (!text.isEmpty())
            return kFound;
    }
    return kNotFound;
}

uint8_t Tid3v2tag::GetComment(COMM& comment, const QString& description, const QString& language) {
    comment = COMM{};
    for (int i = 1; i <= static_cast<int>(Frames.Count()); ++i) {
        if (Frames.GetFrameID(i) != "COMM")
            continue;
        if (const uint8_t r = PrepareForReading(i))
            return r;
        const QByteArray& data = Frames.FrameData(i);
        const uint8_t encoding = ByteAt(data, 0);
        // A comment holds the encoding at 0, the language at 1 to 3 and the description from 4 on.
        const TDecodedText desc = DecodeText(data, 4, encoding);
        if (desc.Result > 0)
            return desc.Result;
        comment.Description = desc.Text;
        const QString frame_language = QString::fromLatin1(data.mid(1, 3));
        if (desc.Text == description && (language.size() != 3 || language == frame_language)) {
            // Consumed includes the terminator, so the text starts right behind it: a Latin-1
            // description "ab" takes 3 bytes and puts the text at 7; in UTF-16 with a byte-order
            // mark it takes 8 and puts it at 12.
            comment.Text = DecodeText(data, 4 + desc.Consumed, encoding).Text;
            comment.Encoding = encoding;
            comment.Language = frame_language;
            return kFound;
        }
    }
    return kNotFound;
}

namespace {

TDecodedText Malformed(int consumed) { return {QString(), consumed, Tid3v2tag::kMalformedText}; }

// DecodeText guarantees at least one byte at start. For the bytes "Hi", 0x00 the loop stops with k
// three past start, so the text is two characters and Consumed is 3. Without a terminator the text
// runs to the end of the data.
TDecodedText DecodeLatin1(const QByteArray& data, int start) {
    TDecodedText out;
    int k = start;
    uint8_t last = 0;
    while (k < data.size()) {
        last = ByteAt(data, k++);
        if (last < 0x20)
            break;
    }
    // Latin-1 is the first 256 code points: the bytes before the stop are the text.
    const int end = last < 0x20 && k > start ? k - 1 : k;
    out.Text = QString::fromLatin1(data.constData() + start, end - start);
    out.Consumed = k - start;
    // A control character or a lone 0xFF at the end is not a text.
    if ((last >= 0x01 && last < 0x20) || last == 0xFF)
        return Malformed(out.Consumed);
    return out;
}

TDecodedText DecodeUtf16(const QByteArray& data, int start, bool big_endian, bool with_bom) {
    int k = start;
    if (with_bom && data.size() - k >= 2) {
        // Taggers leave the mark out, above all of an empty text; such a text is
        // read as little-endian, as other readers do.
        const uint16_t bom = static_cast<uint16_t>(ByteAt(data, k) << 8 | ByteAt(data, k + 1));
        // The two bytes are joined as big-endian, so FF FE reads as 0xFFFE and means
        // little-endian. Anything else is left in place as the first character.
        if (bom == 0xFFFE || bom == 0xFEFF) {
            big_endian = bom == 0xFEFF;
            k += 2;
        }
    }
    auto unit_at = [&](int p) {
        return big_endian ? static_cast<uint16_t>(ByteAt(data, p) << 8 | ByteAt(data, p + 1))
                          : static_cast<uint16_t>(ByteAt(data, p + 1) << 8 | ByteAt(data, p));
    };
    TDecodedText out;
    // Needs two whole bytes, so an odd byte at the end is neither decoded nor counted in Consumed.
    while (k + 1 < data.size()) {
        const uint16_t u = unit_at(k);
        k += 2;
        if (u == 0)
            break;
        // As in the other decoders, a control character other than the terminator, line breaks
        // included, makes the whole text malformed.
        if (u < 0x20)
            return Malformed(k - start);
        // A high surrogate must be followed at once by a low one; both halves are taken together,
        // so the QString never gets half a pair.
        if (QChar::isHighSurrogate(u)) {
            if (k + 1 >= data.size() || !QChar::isLowSurrogate(unit_at(k)))
                return Malformed(k - start);
            out.Text.append(QChar(u));
            out.Text.append(QChar(unit_at(k)));
            k += 2;
        } else if (QChar::isLowSurrogate(u)) {
            return Malformed(k - start);
        } else {
            out.Text.append(QChar(u));
        }
    }
    out.Consumed = k - start;
    return out;
}

TDecodedText DecodeUtf8(const QByteArray& data, int start) {
    TDecodedText out;
    int k = start;
    while (k < data.size()) {
        const uint8_t b = ByteAt(data, k++);
        if (b < 0x80) {
            if (b < 0x20) {
                if (b != 0)
                    return Malformed(k - start);
                break;
            }
            out.Text.append(QChar(b));
            continue;
        }
        int more = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // The lead byte sets the number of continuation bytes, the first bits of the code point
        // and the least value allowed for that length. 0xC0 and 0xC1 could only start overlong
        // forms and fall through to malformed.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1, cp = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, cp = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return Malformed(k - start);
        }
        for (int n = 0; n < more; ++n) {
            if (k >= data.size() || (ByteAt(data, k) & 0xC0) != 0x80)
                return Malformed(k - start);
            cp = (cp << 6) | (ByteAt(data, k++) & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past Unicode's end: E0 80 AF decodes to
        // 0x2F, below the minimum 0x800, and ED A0 80 to the surrogate 0xD800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return Malformed(k - start);
        // Code points above 0xFFFF become a surrogate pair in the QString, which appending a
        // single QChar could not do.
        out.Text.append(QString::fromUcs4(&cp, 1));
    }
    out.Consumed = k - start;
    return out;
}

}  // namespace

TDecodedText Tid3v2tag::DecodeText(const QByteArray& data, int start, uint8_t encoding) {
    // Lets the decoders rely on at least one byte at start. Here and for an unknown encoding
    // Consumed is 0.
    if (start < 0 || start >= data.size())
        return {QString(), 0, kEmptyData};
    switch (encoding) {
    case 0: return DecodeLatin1(data, start);
    case 1: return DecodeUtf16(data, start, false, true);
    case 2: return DecodeUtf16(data, start, true, false);
    case 3: return DecodeUtf8(data, start);
    case 9: return DecodeUtf16(data, start, false, false);
    default: return {QString(), 0, kBadEncoding};
    }
}

Tid3v2tag& ID3v2TagObject() {
    // Created on the first call and kept until the program ends. The class cannot be copied, so
    // callers hold the reference.
    static Tid3v2tag tag;
    return tag;
}
