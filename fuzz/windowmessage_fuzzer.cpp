// fuzz-links: velorand_platform
// Any program of the user may write anything to a window's socket: a frame must decode,
// or be incomplete, or bad, and a whole one must encode to the very bytes it came from.
#include "platform/WindowMessageFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using Status = WindowMessageFrameDecode::Status;
    const WindowMessageFrameDecode decoded = DecodeWindowMessageFrame(bytes);
    if (decoded.status == Status::Complete) {
        if (decoded.size <= 0 || decoded.size > bytes.size() || decoded.size > kWindowMessageFrameMax)
            std::abort();
        if (!decoded.frame.sender.isEmpty() && !IsWindowSocketName(decoded.frame.sender))
            std::abort();
        try {
            if (EncodeWindowMessageFrame(decoded.frame) != bytes.first(decoded.size))
                std::abort();
        } catch (const std::invalid_argument&) {
            std::abort();
        }
    }
    // Every start of the bytes that is not yet a frame is incomplete or bad, never past them.
    for (qsizetype n = 0; n < std::min<qsizetype>(bytes.size(), kWindowMessageFrameMax); ++n) {
        const WindowMessageFrameDecode part = DecodeWindowMessageFrame(QByteArrayView(bytes).first(n));
        if (part.status == Status::Complete && part.size > n)
            std::abort();
    }
    return 0;
}
