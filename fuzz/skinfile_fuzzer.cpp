// fuzz-links: velorand_mainwindow
// Skin files: a bad text part, component line or bitmap stream must give its error,
// never a crash; every component value that reads must be an integer of its line.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "mainwindow/skin/SkinFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SkinFileParts parts;
    try {
        parts = ReadSkinFile(bytes);
    } catch (const SkinFileError&) {
        return 0;
    }
    if (parts.component_lines.isEmpty() || parts.component_lines.first() != QLatin1String("[Components]"))
        std::abort();
    for (const ComponentEntry& entry : ComponentEntries(parts.component_lines)) {
        if (entry.value.size() > 999)
            std::abort();
        try {
            const std::vector<int> values = ComponentValues(entry.key, entry.value);
            if (values.size() > size_t(entry.value.size()) + 1)
                std::abort();
        } catch (const SkinFileError&) {
        }
    }
    BitmapSetOf(parts.colour_lines.value(0));
    TMMBitmapList list;
    QBuffer stream;
    stream.setData(parts.bitmap_stream);
    stream.open(QIODevice::ReadOnly);
    try {
        list.LoadFromStream(stream);
    } catch (const BitmapListStreamError&) {
    }
    return 0;
}
