#pragma once
// An ID3v2.3 / ID3v2.4 tag (id3v2.3.0, id3v2.4.0-structure, id3v2.4.0-frames):
// loaded from a file into a TFrameIndex, read and changed as text, and saved back,
// moving the audio behind it when the tag's size changes.
//
// Load and save results are 16-bit words: the high byte an error code (Id3v2Error),
// the low byte warning bits (Id3v2Warning); 255 or less means success. Nothing is
// shown or logged here. One object is used from one thread at a time.
#include "library/id3v2/FileEdits.h"
#include "library/id3v2/TFrameIndex.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>

class QFile;
class QFileInfo;
class QIODevice;

// High byte of a load or save result.
enum Id3v2Error : uint8_t {
    kErrOpen = 0x01,           // the file does not exist or cannot be opened
    kErrReadOnly = 0x02,       // save: the file is read-only or hidden
    kErrRead = 0x03,
    kErrWrite = 0x04,
    kErrInOut = 0x05,
    kErrOffset = 0x08,         // the offset is at or beyond the end of the file
    kErrNoTag = 0x10,
    kErrVersion = 0x11,        // a major version other than 3 or 4
    kErrRevision = 0x12,       // save: a revision other than 0
    kErrTagPastFile = 0x20,    // the tag is larger than the file
    kErrFrameId = 0x21,        // a frame identifier that is not four letters or digits
    kErrTagTooLarge = 0x22,    // save: the new tag would be 2^28 bytes or more
    kErrEncryption = 0xC0,     // save: a frame's encryption cannot be kept
    kErrGrouping = 0xC1,       // save: a frame's grouping cannot be kept
    kErrLengthEncrypted = 0xC2,// save: a v2.4 frame needs a data length but is encrypted
    kErrNoFrames = 0xFD,
    kErrDamaged = 0xFE,        // load: a frame or the extended header does not fit the tag;
                               // save: the last load found the tag damaged
};

// Low byte of a load or save result.
enum Id3v2Warning : uint8_t {
    kWarnHeaderFlags = 0x80,   // undefined header flag bits
    kWarnExtFlags = 0x40,      // undefined extended-header flags
    kWarnRevision = 0x10,      // a non-zero revision byte
    kWarnDropped = 0x08,       // save: an encryption, grouping or data-length flag was dropped
    kWarnPadding = 0x04,       // the padding found differs from the v2.3 extended header's
};

// A comment frame as text.
struct COMM {
    uint8_t Encoding = 0;  // 0 ISO-8859-1, 1 UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8
    QString Language;      // three characters
    QString Description;
    QString Text;
};

// DecodeText's answer: the text without its terminator, the bytes taken
// (terminator and byte-order mark included) and a result.
struct TDecodedText {
    QString Text;
    int Consumed = 0;
    uint8_t Result = 0;
};

class Tid3v2tag {
public:
    // GetTextFrame, GetComment and DecodeText results.
    enum TextResult : uint8_t {
        kFound = 0,
        kNotFound = 1,
        kEmptyData = 2,          // also: DecodeText's start at or behind the data's end
        kNotTextFrame = 3,
        kBadEncoding = 5,
        kBadEncodingByte = 6,    // SetComment: Encoding above 3
        kBadLanguage = 7,        // SetComment: Language not three characters of 0x20 or above
        kMalformedText = 8,
        kEncrypted = 9,
        kCommentDeleted = 255,   // SetComment
    };

    Tid3v2tag() = default;
    Tid3v2tag(const Tid3v2tag&) = delete;
    Tid3v2tag& operator=(const Tid3v2tag&) = delete;

    uint8_t MajorVersion = 3;
    uint8_t TagRevision = 0;
    uint32_t TagSize = 0;        // the header's size field: tag bytes after the header
    uint8_t HeaderFlags = 0;     // 0x80 unsync, 0x40 extended header, 0x20 experimental, 0x10 footer
    uint8_t ExtFlags = 0;        // v2.4 layout: 0x40 update, 0x20 CRC, 0x10 restrictions
    uint32_t PaddingSize = 0;
    uint32_t ExtHeaderSize = 0;
    uint32_t TagCRC = 0;         // as read (never verified) or as last written
    uint8_t Restrictions = 0;
    uint16_t ReadResult = 0;
    bool Modified = false;       // a header flag was set or cleared since the last load or save
    bool FileReadOnly = false;
    QString TagFileName;
    int64_t TagOffset = 0;
    bool AcceptRevisions = true;
    bool DropUnsupported = false;
    bool TidyFrames = true;
    uint8_t CompressionLevel = 2;
    uint8_t PaddingMode = 1;     // 0 keep PaddingSize; 1 fill the old room or round up; 2 round up
    uint32_t PaddingUnit = 4096;
    uint32_t PaddingLimit = 4096;
    TFrameIndex Frames;

    bool Unsynchronisation() const { return HeaderFlags & 0x80; }
    void SetUnsynchronisation(bool on) { SetBit(HeaderFlags, 0x80, on); }
    bool ExtendedHeader() const { return HeaderFlags & 0x40; }
    void SetExtendedHeader(bool on) { SetBit(HeaderFlags, 0x40, on); }
    void SetExperimental(bool on) { SetBit(HeaderFlags, 0x20, on); }
    void SetFooterPresent(bool on) { SetBit(HeaderFlags, 0x10, on); }
    bool CRCPresent() const { return ExtFlags & 0x20; }
    void SetCRCPresent(bool on) { SetBit(ExtFlags, 0x20, on); }
    bool TagIsUpdate() const { return ExtFlags & 0x40; }
    void SetTagIsUpdate(bool on) { SetBit(ExtFlags, 0x40, on); }
    bool RestrictionsPresent() const { return ExtFlags & 0x10; }
    void SetRestrictionsPresent(bool on) { SetBit(ExtFlags, 0x10, on); }

    // Loads the tag at `offset` of the file. A v2.2 tag is read into v2.3 frames
    // (its text frames and comments; the other frames are left out), so that a
    // save writes a v2.3 tag in its place. Throws only on failures other than
    // opening, reading and input/output (memory).
    uint16_t LoadFromFile(const QString& path, int64_t offset);
    // Loads from bytes in memory, as LoadFromFile does from a file; TagFileName
    // becomes empty.
    uint16_t LoadFromBuffer(const QByteArray& bytes, int64_t offset);
    // Loads from an open device, as the two loads above do; TagFileName and
    // FileReadOnly stay. A failed read gives error 0x03, a failed seek 0x05.
    uint16_t LoadFromDevice(QIODevice& device, int64_t offset);
    // Loads the tag at the start of the file open at path, as LoadFromFile does;
    // read_only is what LoadFromFile finds for FileReadOnly.
    uint16_t LoadFromOpenFile(QIODevice& file, const QString& path, bool read_only);

    // Whether the frames of a load with this result hold what the tag says: a tag
    // read whole, or one whose frames up to a bad frame (or past a missing extended
    // header) were read.
    static bool FramesUsable(uint16_t result);

    // The first non-empty text of the frames with this identifier (T..., not TXXX).
    uint8_t GetTextFrame(const QString& frame_id, QString& text);
    // The first comment whose description equals `description` and whose language
    // equals `language` (any language when it is not three characters long).
    uint8_t GetComment(COMM& comment, const QString& description, const QString& language);
    // Decodes one text from data[start] on with an ID3v2 encoding byte (0-3, and 9
    // for UTF-16LE without a byte-order mark).
    static TDecodedText DecodeText(const QByteArray& data, int start, uint8_t encoding);

    // Sets the first frame of this identifier (or a new one) to the text: ISO-8859-1
    // when it holds the text, else UTF-16 (v2.3) or UTF-8 (v2.4). An empty text
    // changes nothing (result 2); 3 for a non-text identifier; else 0.
    uint8_t SetTextFrame(const QString& frame_id, const QString& text);
    // Changes, adds or (with an empty Text: result 255) deletes the comment found
    // as GetComment finds it.
    uint8_t SetComment(const COMM& comment, const QString& description, const QString& language);

    // Writes the tag into the file. "=" names TagFileName; version and revision 255
    // keep the loaded ones; a negative offset means TagOffset for "=", else 0.
    // The file changes whole or not at all (ApplyFileEdits): on any failure it is
    // left as it was. The file's modification time is kept.
    uint16_t SaveToFile(const QString& file_name, int version = 255, int64_t offset = -1,
                        int revision = 255);
    // SaveToFile("=") with the trailer's change (the ID3v1 block at the end) made
    // in the same write of the file.
    uint16_t SaveWithTrailer(const TFileEdit& trailer);

    // A dot name counts as hidden; a file without the owner's write bit as read-only.
    static bool HasReadOnlyOrHiddenAttribute(const QFileInfo& info);

private:
    void SetBit(uint8_t& flags, uint8_t bit, bool on) {
        flags = on ? (flags | bit) : (flags & ~bit);
        Modified = true;
    }
    void ResetHeader(int64_t offset);
    uint16_t ReadFromDevice(QIODevice& device, int64_t offset);
    uint16_t ReadTag(QIODevice& device, int64_t file_size);
    uint16_t ReadTagV22(QIODevice& device, int64_t file_size, const QByteArray& header);
    // Brings the frames in line with their flags before they are written; returns
    // the result so far (an error in the high byte stops the save).
    uint16_t PrepareFrames(int version);
    // Extended header and frames as written (v2.3 with the tag's unsynchronisation
    // applied); crc gets the CRC-32 the extended header carries.
    QByteArray BuildBody(int version, uint32_t padding, uint32_t& crc) const;
    // Undoes unsynchronisation and compression of frame i as far as reading needs;
    // returns 0, kEncrypted or kEmptyData.
    uint8_t PrepareForReading(int i);
    uint16_t Save(const QString& file_name, int version, int64_t offset, int revision, const TFileEdit* trailer);
    uint16_t WriteTag(QFile& file, const QString& name, int version, int64_t offset, int revision,
                      const TFileEdit* trailer);
    // The ID3v2 encoding for texts asked to be in `requested`: ISO-8859-1 becomes
    // UTF-16 (v2.3) or UTF-8 (v2.4) when it cannot hold them.
    uint8_t UsableEncoding(uint8_t requested, std::initializer_list<QString> texts) const;
};

// The one tag object of the main window.
Tid3v2tag& ID3v2TagObject();
