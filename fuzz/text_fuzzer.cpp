// fuzz-links: velorand_platform
// Every text file the program reads goes through this decoding: any bytes must decode,
// read in pieces as the whole decodes, and an overlong line must only be left out.
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeText(bytes);
    const QStringList lines = SplitTextLines(text);
    // Decoding never loses a line end: a line ends where the bytes' line ends are.
    if (text.count(u'\r') != bytes.count('\r') || text.count(u'\n') != bytes.count('\n'))
        std::abort();

    const QString path = QDir(folder.path()).filePath("text.txt");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    if (ReadTextLines(path) != lines)
        std::abort();
    // With a limit every line is either kept or reported.
    const qsizetype limit = size % 64;
    qsizetype reported = 0;
    const QStringList kept = ReadTextLines(path, limit, [&](const OverlongTextLine& line) {
        if (line.bytes <= limit || line.head.size() > kOverlongLineHeadChars)
            std::abort();
        ++reported;
    });
    if (kept.size() + reported != lines.size())
        std::abort();
    (void)EncodeText(text);
    if (DecodeWindows1252(EncodeWindows1252(DecodeWindows1252(bytes))) != DecodeWindows1252(bytes))
        std::abort();
    return 0;
}
