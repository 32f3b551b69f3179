#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <cstring>

namespace {

// Characters of the bytes 0x80 to 0x9F; an undefined byte maps to the code point of its value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

namespace {

bool IsAscii(QByteArrayView bytes) {
    const char* it = bytes.data();
    const char* const end = it + bytes.size();
    // Eight bytes at a time: most library files are all ASCII.
    for (; end - it >= 8; it += 8) {
        quint64 word;
        std::memcpy(&word, it, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; it != end; ++it)
        if (static_cast<unsigned char>(*it) >= 0x80)
            return false;
    return true;
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
    // ASCII is valid UTF-8 with no mark, and decodes byte for byte.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless: a sequence cut off at the end is an error, not pending input.
    // ConvertInitialBom: a second mark stays text instead of being eaten silently.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(view);
    if (!decoder.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

QByteArray EncodeText(const QString& text) { return text.toUtf8(); }

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(QChar(byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t(byte)));
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text, char replacement) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char out = replacement;
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == code) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(out);
    }
    return bytes;
}

QStringList SplitTextLines(const QString& text) {
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    // Count first so that the list is allocated once (an upper bound: CR LF counts twice).
    qsizetype ends = 0;
    for (qsizetype i = 0; i < size; ++i)
        ends += data[i] == u'\r' || data[i] == u'\n';
    QStringList lines;
    lines.reserve(ends + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QString(data + start, size - start));
    return lines;
}

QStringList ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, "Cannot open the file for reading (" + file.errorString() + ")");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, "Cannot read the file (" + file.errorString() + ")");
    return SplitTextLines(DecodeText(bytes));
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    WriteFileAtomically(path, EncodeText(text));
}
