/*
 * Keeps a tag's frames in a list numbered from 1 and converts their data in memory between plain,
 * compressed and unsynchronised form. StateFormat records which forms are applied to FrameData at
 * the moment, and the conversions check it before they touch anything. Compression has to come
 * before unsynchronisation, so undoing them runs the other way: DeUnsyncFrame, then
 * DecompressFrame. The conversions report a wrong state through their return codes, while a bad
 * frame number throws FrameRangeError. Changes to data or identity set Changed, which nothing here
 * clears again.
 */
#include "library/id3v2/TFrameIndex.h"

#include "platform/Zlib.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

// Bits of StateFormat, at the places ID3v2.4 gives them in a frame's second flag byte.
constexpr uint8_t kCompressed = 0x08;
constexpr uint8_t kEncrypted = 0x04;
constexpr uint8_t kUnsynchronised = 0x02;

std::optional<ZlibLevel> LevelOf(int level_index) {
    switch (level_index) {
    case 0: return ZlibLevel::NoCompression;
    case 1: return ZlibLevel::BestSpeed;
    case 2: return ZlibLevel::Default;
    case 3: return ZlibLevel::BestCompression;
    default: return std::nullopt;
    }
}

// Whether a zero must stand between 0xFF and this byte. From 0xE0 up the pair would look like an
// MPEG sync; a real 0x00 is stuffed too, so that reversing can tell it from an inserted one.
bool NeedsStuffing(uint8_t next) { return next == 0x00 || next >= 0xE0; }

}  // namespace

// Drops the zero of FF 00 only when the byte behind it needed stuffing: FF 00 E0 gives FF E0, but
// FF 00 41 stays as it is. That byte may arrive in a later call, so the zero is held in the
// object's state and data can be fed in pieces of any size.
void UnsyncReverser::Feed(const char* data, qsizetype n, QByteArray& out) {
    for (qsizetype k = 0; k < n; ++k) {
        const auto b = static_cast<uint8_t>(data[k]);
        if (held_zero_) {
            held_zero_ = false;
            if (!NeedsStuffing(b))
                out.append('\0');
        } else if (after_ff_ && b == 0x00) {
            held_zero_ = true;
            after_ff_ = false;
            continue;
        }
        out.append(static_cast<char>(b));
        after_ff_ = b == 0xFF;
    }
}

// A zero still held at the end has no byte behind it to justify stuffing, so it is data and goes
// out. Call this after the last Feed; it also readies the object for new data.
void UnsyncReverser::Finish(QByteArray& out) {
    if (held_zero_)
        out.append('\0');
    held_zero_ = false;
    after_ff_ = false;
}

// A final 0xFF gets no zero, having no successor here. FF 00 becomes FF 00 00, and FF FF becomes
// FF 00 FF.
QByteArray TFrameIndex::Unsynchronise(const QByteArray& data) {
    qsizetype inserts = 0;
    for (qsizetype k = 0; k + 1 < data.size(); ++k)
        if (static_cast<uint8_t>(data[k]) == 0xFF && NeedsStuffing(static_cast<uint8_t>(data[k + 1])))
            ++inserts;
    if (inserts == 0)
        return data;
    // Filled from the end backwards, so each byte moves once.
    QByteArray out(data.size() + inserts, '\0');
    qsizetype w = out.size();
    for (qsizetype k = data.size() - 1; k >= 0; --k) {
        // Going backwards, the zero is written before its 0xFF and so lands behind it.
        if (k + 1 < data.size() && static_cast<uint8_t>(data[k]) == 0xFF &&
            NeedsStuffing(static_cast<uint8_t>(data[k + 1])))
            out[--w] = '\0';
        out[--w] = data[k];
    }
    return out;
}

QByteArray TFrameIndex::Resynchronise(const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size());
    UnsyncReverser reverser;
    reverser.Feed(data.constData(), data.size(), out);
    reverser.Finish(out);
    return out;
}

// Frame numbers start at 1; 0, negative numbers and those past the count throw.
TFrameEntry& TFrameIndex::At(int i) {
    if (i < 1 || static_cast<size_t>(i) > frames_.size())
        throw FrameRangeError();
    return frames_[static_cast<size_t>(i) - 1];
}

const TFrameEntry& TFrameIndex::At(int i) const {
    if (i < 1 || static_cast<size_t>(i) > frames_.size())
        throw FrameRangeError();
    return frames_[static_cast<size_t>(i) - 1];
}

void TFrameIndex::SetEncryptionMethod(int i, uint8_t value) {
    TFrameEntry& f = At(i);
    if (f.EncryptionMethod != value)
        f.Changed = true;
    f.EncryptionMethod = value;
}

void TFrameIndex::SetGroupId(int i, uint8_t value) {
    TFrameEntry& f = At(i);
    if (f.GroupId != value)
        f.Changed = true;
    f.GroupId = value;
}

uint8_t TFrameIndex::GetStateFlags(int i, int k) const {
    const TFrameEntry& f = At(i);
    if (k == 1)
        return f.StateStatus;
    if (k == 2)
        return f.StateFormat;
    throw FrameRangeError();
}

// Unlike SetFlags, this leaves Changed alone and does not convert FrameData, so the caller must
// keep the bits true to the data.
void TFrameIndex::SetStateFlags(int i, int k, uint8_t value) {
    TFrameEntry& f = At(i);
    if (k == 1)
        f.StateStatus = value;
    else if (k == 2)
        f.StateFormat = value;
    else
        throw FrameRangeError();
}

uint8_t TFrameIndex::GetFlags(int i, int k) const {
    const TFrameEntry& f = At(i);
    if (k == 1)
        return f.StatusFlags;
    if (k == 2)
        return f.FormatFlags;
    throw FrameRangeError();
}

void TFrameIndex::SetFlags(int i, int k, uint8_t value) {
    TFrameEntry& f = At(i);
    if (k == 1)
        f.StatusFlags = value;
    else if (k == 2)
        f.FormatFlags = value;
    else
        throw FrameRangeError();
    f.Changed = true;
}

void TFrameIndex::SetPlainData(int i, const QByteArray& data) {
    TFrameEntry& f = At(i);
    f.FrameData = data;
    // Grouping only labels the data, so new data stays in its group.
    f.StateFormat &= 0x40;
    // The old length would otherwise serve DecompressFrame as the limit for data it does not
    // describe.
    f.DataLength = 0;
    f.Changed = true;
}

// Returns the new frame's number, or 0 for an identifier that is not four letters or digits. Lower
// case is accepted: "tit2" is stored as TIT2.
int TFrameIndex::AddFrame(const QString& identifier) {
    if (identifier.size() != 4)
        return 0;
    QByteArray id(4, '\0');
    for (int k = 0; k < 4; ++k) {
        const QChar c = identifier[k].toUpper();
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return 0;
        id[k] = static_cast<char>(c.unicode());
    }
    TFrameEntry entry;
    entry.FrameID = id;
    entry.Changed = true;
    frames_.push_back(std::move(entry));
    return static_cast<int>(frames_.size());
}

// Returns 0 for a bad number instead of throwing. Later frames move down by one, so numbers held
// by a caller shift.
int TFrameIndex::DeleteFrame(int i) {
    if (i < 1 || static_cast<size_t>(i) > frames_.size())
        return 0;
    frames_.erase(frames_.begin() + (i - 1));
    return 1;
}

void TFrameIndex::Clear() { frames_.clear(); }

// Returns 0 when done, 2 for an unsynchronised frame, 1 for an encrypted one, -1 for one already
// compressed, and kCaughtError for an unknown level or a failed deflate. Every failure leaves the
// frame as it was.
int TFrameIndex::CompressFrame(int i, int level_index) {
    TFrameEntry& f = At(i);
    if (f.StateFormat & kUnsynchronised)
        return 2;
    if (f.StateFormat & kEncrypted)
        return 1;
    if (f.StateFormat & kCompressed)
        return -1;
    const std::optional<ZlibLevel> level = LevelOf(level_index);
    if (!level)
        return kCaughtError;
    try {
        std::optional<QByteArray> packed = ZlibDeflate(f.FrameData, *level);
        if (!packed)
            return kCaughtError;
        // Must be taken before FrameData is replaced: it is the plain size that DecompressFrame
        // checks against.
        f.DataLength = static_cast<uint32_t>(f.FrameData.size());
        f.FrameData = std::move(*packed);
    } catch (const std::bad_alloc&) {
        return kCaughtError;
    }
    f.StateFormat |= kCompressed;
    f.Changed = true;
    return 0;
}

// Uses CompressFrame's codes, with -1 for a frame that is not compressed. The result -2 still
// means decompressed: with a DataLength of 100 and 80 bytes inflated, the 80 bytes are stored and
// only the mismatch is reported.
int TFrameIndex::DecompressFrame(int i) {
    TFrameEntry& f = At(i);
    if (f.StateFormat & kUnsynchronised)
        return 2;
    if (f.StateFormat & kEncrypted)
        return 1;
    if (!(f.StateFormat & kCompressed))
        return -1;
    // Without a recorded length the general limit bounds the output.
    const qsizetype limit = f.DataLength > 0 ? f.DataLength : kInflateLimit;
    std::optional<QByteArray> inflated;
    try {
        inflated = ZlibInflate(f.FrameData, limit);
    } catch (const std::bad_alloc&) {
        return kCaughtError;
    }
    if (!inflated)
        return kCaughtError;
    QByteArray plain = std::move(*inflated);
    const bool length_differs = f.DataLength != static_cast<uint32_t>(plain.size());
    f.FrameData = std::move(plain);
    f.StateFormat &= static_cast<uint8_t>(~kCompressed);
    f.Changed = true;
    f.DataLength = 0;
    return length_differs ? -2 : 0;
}

int TFrameIndex::UnsyncFrame(int i) {
    TFrameEntry& f = At(i);
    if (f.StateFormat & kUnsynchronised)
        return -1;
    // A compressed frame's DataLength already holds its plain size and must survive: 1000 bytes
    // packed to 400 keep 1000 here, while UnsyncSourceSize becomes 400.
    if (!(f.StateFormat & (kCompressed | kEncrypted)))
        f.DataLength = static_cast<uint32_t>(f.FrameData.size());
    f.UnsyncSourceSize = static_cast<int32_t>(f.FrameData.size());
    f.FrameData = Unsynchronise(f.FrameData);
    // Set even when no zero was inserted, so a second call gives -1.
    f.StateFormat |= kUnsynchronised;
    f.Changed = true;
    return 0;
}

// DataLength stays, because a compressed frame still needs it in DecompressFrame.
int TFrameIndex::DeUnsyncFrame(int i) {
    TFrameEntry& f = At(i);
    if (!(f.StateFormat & kUnsynchronised))
        return -1;
    f.FrameData = Resynchronise(f.FrameData);
    f.StateFormat &= static_cast<uint8_t>(~kUnsynchronised);
    f.Changed = true;
    return 0;
}
