/*
 * Pins the byte layout of a window message frame and the decoder's three answers: complete,
 * incomplete and bad. A frame is 18 fixed bytes, made of the magic, three little-endian 32-bit
 * fields, flags and the sender length, followed by the sender. Encoding and decoding are checked
 * against each other, and both must refuse sender names that are not allowed.
 */
#include "platform/WindowMessageFrame.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds bytes from numbers so that zero bytes are kept, where a plain string literal would end at
// the first one.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(WindowMessageFrameTest, RendersEachFieldInItsPlace) {
    // 41060 is 0xA064, so its low byte 64 comes first, and -2 is written in two's complement as FE
    // FF FF FF.
    const WindowMessageFrame frame{0x0111, 41060, -2, true, "win-a.b"};
    const QByteArray expected = QByteArray("VWM1") +  // magic
                                Bytes({0x11, 0x01, 0x00, 0x00}) +  // message
                                Bytes({0x64, 0xA0, 0x00, 0x00}) +  // wParam 41060
                                Bytes({0xFE, 0xFF, 0xFF, 0xFF}) +  // lParam -2
                                Bytes({0x01}) +                    // flags: waits for the reply
                                Bytes({0x07}) +                    // sender length
                                QByteArray("win-a.b");
    EXPECT_EQ(EncodeWindowMessageFrame(frame), expected);
}

TEST(WindowMessageFrameTest, ParsesWhatItRendersAndIgnoresWhatFollows) {
    // The last sender is 4 + 251 = 255 bytes, the most that the single length byte can state; the
    // first frame has no sender at all.
    const WindowMessageFrame frames[] = {
        {},
        {0x0111, 41001, 0, false, {}},
        {0x0111, 57, 37305, false, "win-tform1.velremote"},
        {0x0100, 0xFFFFFFFF, std::numeric_limits<qint32>::min(), true, "win-" + QByteArray(251, 'x')},
    };
    for (const WindowMessageFrame& frame : frames) {
        SCOPED_TRACE(frame.wParam);
        const QByteArray bytes = EncodeWindowMessageFrame(frame);
        const WindowMessageFrameDecode decoded = DecodeWindowMessageFrame(bytes + "VWM1 next");
        ASSERT_EQ(decoded.status, WindowMessageFrameDecode::Status::Complete);
        EXPECT_EQ(decoded.frame, frame);
        // The size must leave out the bytes that follow, since it tells a reader where the next
        // frame starts.
        EXPECT_EQ(decoded.size, bytes.size());
        // Cut anywhere, the same bytes are only a beginning.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut)
            ASSERT_EQ(DecodeWindowMessageFrame(bytes.first(cut)).status, WindowMessageFrameDecode::Status::Incomplete)
                << cut;
    }
}

TEST(WindowMessageFrameTest, RefusesBadBytesAsSoonAsTheyShow) {
    // The magic and three zeroed fields, so the next byte appended is the flags byte.
    const QByteArray header = QByteArray("VWM1") + QByteArray(12, '\0');
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The last two cases announce 32 and 64 sender bytes but supply 5 and 6. They must be Bad
    // rather than Incomplete, so the sender is checked as far as it has arrived.
    const Case cases[] = {
        {"wrong first byte", "X"},
        {"wrong magic", "VWM2"},
        {"text", "GET / HTTP/1.0\r\n\r\n"},
        {"unknown flag", header + Bytes({0x02})},
        {"sender leaves the folder", header + Bytes({0x00, 0x0A}) + "win-../../"},
        {"sender not a window", header + Bytes({0x00, 0x0E}) + "mutex-Velorand"},
        {"sender cut short by a zero byte", header + Bytes({0x00, 0x20}) + "win-" + Bytes({0x00})},
        {"sender with a slash, partly sent", header + Bytes({0x00, 0x40}) + "win-a/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeWindowMessageFrame(c.bytes).status, WindowMessageFrameDecode::Status::Bad);
    }
}

TEST(WindowMessageFrameTest, RefusesToNameASenderOutsideTheFolder) {
    // The 252 letters make a name of 256 bytes, one more than the length byte can hold.
    for (const QByteArray& sender : {QByteArray("../x"), QByteArray("win-/etc/passwd"), QByteArray("x"),
                                     "win-" + QByteArray(252, 'x')}) {
        SCOPED_TRACE(sender.left(20).toStdString());
        EXPECT_THROW(EncodeWindowMessageFrame({0x0111, 1, 0, false, sender}), std::invalid_argument);
    }
}

}  // namespace
