#pragma once
// The frame list of one ID3v2 tag in memory, with the per-frame transformations
// (zlib compression, unsynchronisation). Flag bytes use the ID3v2.4 layout
// (id3v2.4.0-structure, section 4.1): status 0x40 tag alter preservation,
// 0x20 file alter preservation, 0x10 read only; format 0x40 grouped,
// 0x08 compressed, 0x04 encrypted, 0x02 unsynchronised, 0x01 data length.
//
// Every call that takes a frame index i accepts 1..Count() and throws
// FrameRangeError for any other (DeleteFrame alone returns 0 instead).
// Used from one thread at a time.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

class FrameRangeError : public std::range_error {
public:
    FrameRangeError() : std::range_error("Array range out of bounds.") {}
};

struct TFrameEntry {
    bool Changed = false;
    int32_t Offset = 0;            // the frame header's place, from the tag's first byte
    int32_t UnsyncSourceSize = 0;  // data size just before the last unsynchronisation
    int32_t HeaderLength = 0;      // frame header plus the values in front of the data
    QByteArray FrameID;            // four characters
    uint8_t StateStatus = 0;       // status flags as loaded
    uint8_t StateFormat = 0;       // what FrameData is now
    uint8_t StatusFlags = 0;       // status flags to write
    uint8_t FormatFlags = 0;       // format flags to write
    uint32_t DataLength = 0;       // data size before compression
    uint8_t EncryptionMethod = 0;
    uint8_t GroupId = 0;
    QByteArray FrameData;
};

// Reverses unsynchronisation on bytes that arrive in pieces: a 0x00 behind 0xFF
// is dropped when the byte after it is 0x00 or 0xE0-0xFF.
class UnsyncReverser {
public:
    void Feed(const char* data, qsizetype n, QByteArray& out);
    // Call once after the last piece: a held 0x00 with nothing behind it stays.
    void Finish(QByteArray& out);
    // Bytes held back until the next piece shows whether they stay.
    int Held() const { return held_zero_ ? 1 : 0; }

private:
    bool after_ff_ = false;
    bool held_zero_ = false;
};

class TFrameIndex {
public:
    // Transformation results besides 0 (done) and the ones named per call.
    static constexpr int kCaughtError = 4;
    // Bytes a frame may inflate to when it gives no data length: the tag size limit.
    static constexpr uint32_t kInflateLimit = 268435456;

    uint32_t Count() const { return static_cast<uint32_t>(frames_.size()); }

    bool TagAlterPreservation(int i) const { return At(i).StatusFlags & 0x40; }
    bool FileAlterPreservation(int i) const { return At(i).StatusFlags & 0x20; }
    bool IsReadOnly(int i) const { return At(i).StatusFlags & 0x10; }
    bool IsGrouped(int i) const { return At(i).FormatFlags & 0x40; }
    bool IsCompressed(int i) const { return At(i).FormatFlags & 0x08; }
    bool IsEncrypted(int i) const { return At(i).FormatFlags & 0x04; }
    bool IsUnsynchronised(int i) const { return At(i).FormatFlags & 0x02; }
    bool HasDataLength(int i) const { return At(i).FormatFlags & 0x01; }
    bool StateGrouped(int i) const { return At(i).StateFormat & 0x40; }
    bool StateCompressed(int i) const { return At(i).StateFormat & 0x08; }
    bool StateEncrypted(int i) const { return At(i).StateFormat & 0x04; }
    bool StateUnsynchronised(int i) const { return At(i).StateFormat & 0x02; }

    QString GetFrameID(int i) const { return QString::fromLatin1(At(i).FrameID); }
    // GetFrameID(i) == id, without making the text.
    bool HasFrameID(int i, QStringView id) const { return QLatin1StringView(At(i).FrameID) == id; }
    int GetDataSize(int i) const { return static_cast<int>(At(i).FrameData.size()); }
    uint32_t GetDataLength(int i) const { return At(i).DataLength; }
    void SetDataLength(int i, uint32_t value) { At(i).DataLength = value; }
    uint8_t GetEncryptionMethod(int i) const { return At(i).EncryptionMethod; }
    void SetEncryptionMethod(int i, uint8_t value);
    uint8_t GetGroupId(int i) const { return At(i).GroupId; }
    void SetGroupId(int i, uint8_t value);
    int32_t GetOffset(int i) const { return At(i).Offset; }
    void SetOffset(int i, int32_t value) { At(i).Offset = value; }
    void SetHeaderLength(int i, int32_t value) { At(i).HeaderLength = value; }
    int32_t GetUnsyncSourceSize(int i) const { return At(i).UnsyncSourceSize; }
    bool IsChanged(int i) const { return At(i).Changed; }

    // k 1: StateStatus, k 2: StateFormat.
    uint8_t GetStateFlags(int i, int k) const;
    void SetStateFlags(int i, int k, uint8_t value);
    // k 1: StatusFlags, k 2: FormatFlags. SetFlags marks the frame changed.
    uint8_t GetFlags(int i, int k) const;
    void SetFlags(int i, int k, uint8_t value);

    // The frame's bytes as they are now (see StateFormat).
    QByteArray& FrameData(int i) { return At(i).FrameData; }
    const QByteArray& FrameData(int i) const { return At(i).FrameData; }
    // Replaces the data, which is then plain (of StateFormat only the grouping
    // stays) and changed; the old DataLength no longer describes it and becomes 0.
    void SetPlainData(int i, const QByteArray& data);

    // Appends a frame with an empty data stream; returns its index, or 0 when the
    // identifier is not four letters A-Z or digits once upper-cased.
    int AddFrame(const QString& identifier);
    // Returns 1, or 0 for an invalid index.
    int DeleteFrame(int i);
    void Clear();

    // Level index 0 none, 1 fastest, 2 zlib's default, 3 best. Returns 2 when the
    // data is unsynchronised, 1 when encrypted, -1 when compressed already, 4 on a
    // zlib failure (frame unchanged), else 0.
    int CompressFrame(int i, int level_index);
    // Returns 2 unsynchronised, 1 encrypted, -1 not compressed, 4 on a zlib failure
    // or when the data inflates past its DataLength (or kInflateLimit without one),
    // frame unchanged; -2 when the inflated size differs from DataLength (the data
    // is inflated all the same); else 0. DataLength becomes 0.
    int DecompressFrame(int i);
    // Unsynchronisation as id3v2.4.0-structure section 6.1 (a 0x00 after each 0xFF
    // that is followed by 0x00 or 0xE0-0xFF). Returns -1 when already done.
    int UnsyncFrame(int i);
    // The exact reverse of UnsyncFrame. Returns -1 when the data is not unsynchronised.
    int DeUnsyncFrame(int i);

    // The byte transformations on their own, for whole-tag unsynchronisation.
    static QByteArray Unsynchronise(const QByteArray& data);
    static QByteArray Resynchronise(const QByteArray& data);

private:
    TFrameEntry& At(int i);
    const TFrameEntry& At(int i) const;

    std::vector<TFrameEntry> frames_;
};
