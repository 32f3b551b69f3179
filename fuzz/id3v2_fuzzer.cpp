// fuzz-links: velorand_library
// Loads a tag from the input as a music file's first bytes, then reads its frames
// the way the library does, and runs each frame's data through the decoders.
#include "library/id3v2/Tid3v2tag.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tid3v2tag tag;
    tag.LoadFromBuffer(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 0);
    QString text;
    for (const char* id : {"TIT2", "TPE1", "TALB", "TYER", "TDRC", "TCON", "TRCK"})
        tag.GetTextFrame(id, text);
    COMM comment;
    tag.GetComment(comment, "", "None");

    TFrameIndex& frames = tag.Frames;
    for (int i = 1; i <= static_cast<int>(frames.Count()); ++i) {
        frames.DeUnsyncFrame(i);
        frames.DecompressFrame(i);
        for (uint8_t encoding : {0, 1, 2, 3, 9})
            Tid3v2tag::DecodeText(frames.FrameData(i), 1, encoding);
        // Unsynchronisation must undo exactly.
        const QByteArray before = frames.FrameData(i);
        frames.SetStateFlags(i, 2, 0);
        frames.UnsyncFrame(i);
        frames.DeUnsyncFrame(i);
        if (frames.FrameData(i) != before)
            __builtin_trap();
    }
    return 0;
}
