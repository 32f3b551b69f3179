/*
 * Packs a window message into bytes and unpacks it again, with one name rule serving both
 * directions. The decoder keeps no state: a caller passes everything received so far from the
 * first byte, and calls again with more while the answer is Incomplete. Its checks run in byte
 * order, so a bad start is refused before the rest arrives.
 */
#include "platform/WindowMessageFrame.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr char kMagic[4] = {'V', 'W', 'M', '1'};
constexpr quint8 kWantsReplyFlag = 0x01;

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '%' || c == '.';
}

}  // namespace

// The fixed prefix rules out "." and "..", and IsNameByte admits no slash, so a name is a single
// path component.
bool IsWindowSocketName(QByteArrayView name) {
    if (name.size() > 255 || !name.startsWith("win-"))
        return false;
    for (const char c : name) {
        if (!IsNameByte(c))
            return false;
    }
    return true;
}

QByteArray EncodeWindowMessageFrame(const WindowMessageFrame& frame) {
    if (!frame.sender.isEmpty() && !IsWindowSocketName(frame.sender))
        throw std::invalid_argument("not a window socket name");
    QByteArray bytes(kWindowMessageFrameHeader, '\0');
    char* p = bytes.data();
    std::copy(std::begin(kMagic), std::end(kMagic), p);
    qToLittleEndian<quint32>(frame.message, p + 4);
    qToLittleEndian<quint32>(frame.wParam, p + 8);
    qToLittleEndian<qint32>(frame.lParam, p + 12);
    p[16] = static_cast<char>(frame.wants_reply ? kWantsReplyFlag : 0);
    // The check above limits the name to 255 bytes, so its length fits this one byte; the decoder
    // reads it back as unsigned.
    p[17] = static_cast<char>(frame.sender.size());
    return bytes + frame.sender;
}

WindowMessageFrameDecode DecodeWindowMessageFrame(QByteArrayView bytes) {
    using Status = WindowMessageFrameDecode::Status;
    WindowMessageFrameDecode result;
    // Compares only what has arrived: "VW" stays Incomplete, "VX" is Bad at once, and empty input
    // passes.
    const qsizetype magic_seen = std::min<qsizetype>(bytes.size(), 4);
    if (bytes.first(magic_seen) != QByteArrayView(kMagic, magic_seen)) {
        result.status = Status::Bad;
        return result;
    }
    if (bytes.size() > 16 && (static_cast<quint8>(bytes[16]) & ~kWantsReplyFlag) != 0) {
        result.status = Status::Bad;
        return result;
    }
    if (bytes.size() < kWindowMessageFrameHeader)
        return result;
    const int name_size = static_cast<quint8>(bytes[17]);
    const QByteArrayView name = bytes.sliced(kWindowMessageFrameHeader,
                                             std::min<qsizetype>(name_size, bytes.size() - kWindowMessageFrameHeader));
    // A partial name is checked too, so garbage is refused without waiting for more.
    for (const char c : name) {
        if (!IsNameByte(c)) {
            result.status = Status::Bad;
            return result;
        }
    }
    if (name.size() < name_size)
        return result;
    // The "win-" prefix is tested only on the whole name, since a partial "wi" would fail it;
    // length 0 skips the test because a frame may name no sender.
    if (name_size > 0 && !IsWindowSocketName(name)) {
        result.status = Status::Bad;
        return result;
    }
    const char* p = bytes.data();
    result.status = Status::Complete;
    result.frame.message = qFromLittleEndian<quint32>(p + 4);
    result.frame.wParam = qFromLittleEndian<quint32>(p + 8);
    result.frame.lParam = qFromLittleEndian<qint32>(p + 12);
    result.frame.wants_reply = (static_cast<quint8>(p[16]) & kWantsReplyFlag) != 0;
    result.frame.sender = name.toByteArray();
    result.size = kWindowMessageFrameHeader + name_size;
    return result;
}
