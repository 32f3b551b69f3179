// fuzz-links: velorand_bitmaplist
// Bitmap-list streams from skin files: a bad stream must give the stream
// error, never a crash; a stream that loads must save and load again to the
// same bytes; read in place, a stream must load exactly as from a device; any chunk
// must survive the block codec unchanged.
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

    TMMBitmapList in_place;
    bool in_place_loads = true;
    try {
        in_place.LoadFromStaticBytes(bytes);
    } catch (const BitmapListStreamError&) {
        in_place_loads = false;
    }
    TMMBitmapList list;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        list.LoadFromStream(buffer);
    } catch (const BitmapListStreamError&) {
        if (in_place_loads) std::abort();
        return 0;
    }
    if (!in_place_loads || in_place.SaveToBytes() != list.SaveToBytes()) std::abort();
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
