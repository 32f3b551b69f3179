#pragma once
// Big-endian and synchsafe numbers of ID3v2 headers (id3v2.4.0-structure, 6.2).
// Readers take bytes past the end of the array as 0; callers check lengths first.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace id3v2bytes {

inline uint8_t ByteAt(const QByteArray& b, qsizetype k) {
    return k >= 0 && k < b.size() ? static_cast<uint8_t>(b[k]) : 0;
}

inline uint32_t BigEndian32(const QByteArray& b, qsizetype k) {
    return uint32_t(ByteAt(b, k)) << 24 | uint32_t(ByteAt(b, k + 1)) << 16 | uint32_t(ByteAt(b, k + 2)) << 8 |
           ByteAt(b, k + 3);
}

// Seven bits a byte; a set top bit is ignored.
inline uint32_t Synchsafe32(const QByteArray& b, qsizetype k) {
    uint32_t v = 0;
    for (int n = 0; n < 4; ++n)
        v = v << 7 | (ByteAt(b, k + n) & 0x7F);
    return v;
}

// Five bytes of seven bits, cut to 32 bits (the extended header's CRC).
inline uint32_t Synchsafe35(const QByteArray& b, qsizetype k) {
    uint64_t v = 0;
    for (int n = 0; n < 5; ++n)
        v = v << 7 | (ByteAt(b, k + n) & 0x7F);
    return static_cast<uint32_t>(v);
}

inline void PutBigEndian32(QByteArray& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

// v below 2^28.
inline void PutSynchsafe32(QByteArray& out, uint32_t v) {
    for (int shift = 21; shift >= 0; shift -= 7)
        out.append(static_cast<char>((v >> shift) & 0x7F));
}

inline void PutSynchsafe35(QByteArray& out, uint32_t v) {
    for (int shift = 28; shift >= 0; shift -= 7)
        out.append(static_cast<char>((uint64_t(v) >> shift) & 0x7F));
}

// The ten bytes begin a tag as a load accepts it: "ID3", no 0xFF version or
// revision byte, a synchsafe size.
inline bool IsValidTagHeader(const QByteArray& h) {
    if (h.size() < 10 || !h.startsWith("ID3") || ByteAt(h, 3) == 0xFF || ByteAt(h, 4) == 0xFF)
        return false;
    for (int k = 6; k < 10; ++k)
        if (ByteAt(h, k) & 0x80)
            return false;
    return true;
}

// A text frame identifier: four characters beginning with "T", not TXXX.
inline bool IsTextFrameId(const QString& id) { return id.size() == 4 && id.startsWith('T') && id != "TXXX"; }

}  // namespace id3v2bytes
