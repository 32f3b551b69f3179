#pragma once
// Builds ID3v2 tags byte by byte for the tests, one field per call:
//
//   TagBytes().Raw("ID3").U8(4).U8(0).U8(0x00).Synch(12)
//             .Raw("TIT2").Synch(2).U8(0).U8(0).U8(0).Raw("A")
//
// Tag() and the Frame helpers work out the size fields so tests can spell only
// what matters to them.
#include "platform/Zlib.h"

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

class TagBytes {
public:
    TagBytes& Raw(const QByteArray& bytes) {
        bytes_.append(bytes);
        return *this;
    }
    TagBytes& Raw(const char* text) { return Raw(QByteArray(text)); }
    TagBytes& U8(int v) {
        bytes_.append(static_cast<char>(v));
        return *this;
    }
    TagBytes& Hex(std::initializer_list<int> values) {
        for (int v : values)
            U8(v);
        return *this;
    }
    TagBytes& BE32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            U8(static_cast<int>((v >> s) & 0xFF));
        return *this;
    }
    TagBytes& Synch(uint32_t v) {
        for (int s = 21; s >= 0; s -= 7)
            U8(static_cast<int>((v >> s) & 0x7F));
        return *this;
    }
    TagBytes& Zeros(int n) {
        bytes_.append(QByteArray(n, '\0'));
        return *this;
    }
    operator QByteArray() const { return bytes_; }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

inline QByteArray Hex(std::initializer_list<int> values) { return TagBytes().Hex(values); }

// A v2.3 frame: identifier, big-endian size, status and format byte, data.
inline QByteArray FrameV3(const char* id, const QByteArray& data, int status = 0, int format = 0) {
    return TagBytes().Raw(id).BE32(static_cast<uint32_t>(data.size())).U8(status).U8(format).Raw(data);
}

// A v2.4 frame: identifier, synchsafe size, status and format byte, data
// (which holds any values in front of the frame's own data).
inline QByteArray FrameV4(const char* id, const QByteArray& data, int status = 0, int format = 0) {
    return TagBytes().Raw(id).Synch(static_cast<uint32_t>(data.size())).U8(status).U8(format).Raw(data);
}

// A whole tag: header with the body's size, then the body.
inline QByteArray Tag(int version, int flags, const QByteArray& body, int revision = 0) {
    return TagBytes().Raw("ID3").U8(version).U8(revision).U8(flags).Synch(static_cast<uint32_t>(body.size())).Raw(body);
}

// A text frame's data: encoding byte, then the bytes of the text.
inline QByteArray TextData(int encoding, const QByteArray& text) {
    return TagBytes().U8(encoding).Raw(text);
}

// zlib stream format, as compressed frames carry it.
inline QByteArray Deflated(const QByteArray& plain) { return ZlibDeflate(plain, ZlibLevel::Default).value(); }
