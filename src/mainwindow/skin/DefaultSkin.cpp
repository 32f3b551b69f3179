#include "mainwindow/skin/DefaultSkin.h"

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <QResource>

void LoadDefaultSkin(TMMBitmapList& list) {
    // Built in uncompressed: the bitmaps read their files in place, with no copy to unpack.
    const QResource stream(QStringLiteral(":/velorand/DefaultSkin.bml"));
    if (!stream.isValid() || stream.compressionAlgorithm() != QResource::NoCompression)
        throw BitmapListStreamError();
    list.LoadFromStaticBytes(QByteArrayView(reinterpret_cast<const char*>(stream.data()), stream.size()));
}
