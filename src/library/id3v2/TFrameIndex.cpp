#include "library/id3v2/TFrameIndex.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace {

constexpr uint8_t kCompressed = 0x08;
constexpr uint8_t kEncrypted = 0x04;
constexpr uint8_t kUnsynchronised = 0x02;

// Raised inside a transformation and turned into its result 4.
struct ZlibFailure {};

int ZlibLevel(int level_index) {
    switch (level_index) {
    case 0: return Z_NO_COMPRESSION;
    case 1: return Z_BEST_SPEED;
    case 2: return Z_DEFAULT_COMPRESSION;
    case 3: return Z_BEST_COMPRESSION;
    default: throw ZlibFailure{};
    }
}

qsizetype RoundUp256(qsizetype n) { return (n + 255) / 256 * 256; }

QByteArray Deflate(const QByteArray& in, int level) {
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        throw ZlibFailure{};
    QByteArray out(RoundUp256(in.size() + in.size() / 10 + 12), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (true) {
        zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
        zs.avail_out = static_cast<uInt>(out.size() - static_cast<qsizetype>(zs.total_out));
        rc = deflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            throw ZlibFailure{};
        }
        out.resize(out.size() + 256);
    }
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Inflates a whole zlib stream; more than `limit` bytes of output is a failure.
QByteArray Inflate(const QByteArray& in, qsizetype limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw ZlibFailure{};
    const qsizetype step = std::max<qsizetype>(256, RoundUp256(in.size()));
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    while (true) {
        if (static_cast<qsizetype>(zs.total_out) == out.size()) {
            if (out.size() > limit) {
                inflateEnd(&zs);
                throw ZlibFailure{};
            }
            // Room one byte past the limit shows an overflow; growth doubles so a
            // large frame does not cost a copy per step.
            out.resize(std::min(limit + 1, out.size() + std::max(step, out.size())));
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
        zs.avail_out = static_cast<uInt>(out.size() - static_cast<qsizetype>(zs.total_out));
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with input left only means the output is full.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            inflateEnd(&zs);
            throw ZlibFailure{};
        }
    }
    out.resize(static_cast<qsizetype>(zs.total_out));
    inflateEnd(&zs);
    if (out.size() > limit)
        throw ZlibFailure{};
    return out;
}

bool NeedsStuffing(uint8_t next) { return next == 0x00 || next >= 0xE0; }

}  // namespace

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

void UnsyncReverser::Finish(QByteArray& out) {
    if (held_zero_)
        out.append('\0');
    held_zero_ = false;
    after_ff_ = false;
}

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
    f.DataLength = 0;
    f.Changed = true;
}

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

int TFrameIndex::DeleteFrame(int i) {
    if (i < 1 || static_cast<size_t>(i) > frames_.size())
        return 0;
    frames_.erase(frames_.begin() + (i - 1));
    return 1;
}

void TFrameIndex::Clear() { frames_.clear(); }

int TFrameIndex::CompressFrame(int i, int level_index) {
    TFrameEntry& f = At(i);
    if (f.StateFormat & kUnsynchronised)
        return 2;
    if (f.StateFormat & kEncrypted)
        return 1;
    if (f.StateFormat & kCompressed)
        return -1;
    try {
        QByteArray packed = Deflate(f.FrameData, ZlibLevel(level_index));
        f.DataLength = static_cast<uint32_t>(f.FrameData.size());
        f.FrameData = std::move(packed);
    } catch (const ZlibFailure&) {
        return kCaughtError;
    } catch (const std::bad_alloc&) {
        return kCaughtError;
    }
    f.StateFormat |= kCompressed;
    f.Changed = true;
    return 0;
}

int TFrameIndex::DecompressFrame(int i) {
    TFrameEntry& f = At(i);
    if (f.StateFormat & kUnsynchronised)
        return 2;
    if (f.StateFormat & kEncrypted)
        return 1;
    if (!(f.StateFormat & kCompressed))
        return -1;
    const qsizetype limit = f.DataLength > 0 ? f.DataLength : kInflateLimit;
    QByteArray plain;
    try {
        plain = Inflate(f.FrameData, limit);
    } catch (const ZlibFailure&) {
        return kCaughtError;
    } catch (const std::bad_alloc&) {
        return kCaughtError;
    }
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
    if (!(f.StateFormat & (kCompressed | kEncrypted)))
        f.DataLength = static_cast<uint32_t>(f.FrameData.size());
    f.UnsyncSourceSize = static_cast<int32_t>(f.FrameData.size());
    f.FrameData = Unsynchronise(f.FrameData);
    f.StateFormat |= kUnsynchronised;
    f.Changed = true;
    return 0;
}

int TFrameIndex::DeUnsyncFrame(int i) {
    TFrameEntry& f = At(i);
    if (!(f.StateFormat & kUnsynchronised))
        return -1;
    f.FrameData = Resynchronise(f.FrameData);
    f.StateFormat &= static_cast<uint8_t>(~kUnsynchronised);
    f.Changed = true;
    return 0;
}
