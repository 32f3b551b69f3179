#pragma once
// The bytes of one window message on a window's socket. Little-endian, one frame per
// connection:
//   0  4  magic "VWM1"
//   4  4  message (unsigned)
//   8  4  wParam (unsigned)
//  12  4  lParam (signed)
//  16  1  flags: bit 0 set when the sender waits for the reply byte 0x01; others zero
//  17  1  n, the length of the sender's window name (0 when it gave none)
//  18  n  that name: the file name of the sender window's socket in the runtime folder
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

struct WindowMessageFrame {
    quint32 message = 0;
    quint32 wParam = 0;
    qint32 lParam = 0;
    bool wants_reply = false;
    QByteArray sender;

    bool operator==(const WindowMessageFrame&) const = default;
};

constexpr int kWindowMessageFrameHeader = 18;
constexpr int kWindowMessageFrameMax = kWindowMessageFrameHeader + 255;
constexpr char kWindowMessageReply = 0x01;

// A sender name is a socket file name of ours: "win-" then letters, digits and "-_%.",
// at most 255 bytes; nothing else can name a file outside the runtime folder.
bool IsWindowSocketName(QByteArrayView name);

// Throws std::invalid_argument when the sender is not empty and not a socket name.
QByteArray EncodeWindowMessageFrame(const WindowMessageFrame& frame);

struct WindowMessageFrameDecode {
    enum class Status { Incomplete, Bad, Complete };
    Status status = Status::Incomplete;
    WindowMessageFrame frame;  // set when Complete
    int size = 0;              // bytes the frame took, when Complete
};

// Decodes the frame at the start of bytes (which may hold more). Incomplete while the
// bytes so far could still begin a good frame; Bad as soon as they cannot (wrong magic,
// unknown flags, a sender that is not a socket name). Never reads past bytes.
WindowMessageFrameDecode DecodeWindowMessageFrame(QByteArrayView bytes);
