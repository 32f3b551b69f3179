#include "mainwindow/skin/DefaultSkin.h"

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <QFile>

void LoadDefaultSkin(TMMBitmapList& list) {
    QFile stream(QStringLiteral(":/velorand/DefaultSkin.bml"));
    if (!stream.open(QIODevice::ReadOnly))
        throw BitmapListStreamError();
    list.LoadFromStream(stream);
}
