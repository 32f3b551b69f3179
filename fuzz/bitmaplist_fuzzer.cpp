// fuzz-links: velorand_bitmaplist
// Bitmap-list streams from skin files: a bad stream must give the stream
// error, never a crash; a stream that loads must save and load again to the
// same bytes; any chunk must survive the block codec unchanged.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/LzrwCodec.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArrayView chunk = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), kLzrwChunkSize));
    if (LzrwDecompressBlock(LzrwCompressBlock(chunk)) != chunk) std::abort();
    try {
        LzrwDecompressBlock(chunk);
    } catch (const BitmapListStreamError&) {
    }

    TMMBitmapList list;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        list.LoadFromStream(buffer);
    } catch (const BitmapListStreamError&) {
        return 0;
    }
    for (bool compressed : {false, true}) {
        list.Compressed = compressed;
        const QByteArray saved = list.SaveToBytes();
        TMMBitmapList again;
        again.Compressed = compressed;
        QBuffer in;
        in.setData(saved);
        in.open(QIODevice::ReadOnly);
        again.LoadFromStream(in);
        if (again.SaveToBytes() != saved) std::abort();
    }
    return 0;
}
