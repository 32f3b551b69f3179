/*
 * Keeps a picture together with the file bytes it was decoded from, and writes Windows bitmap
 * files. Loading decodes first and replaces both only on success. Setting a picture directly drops
 * the bytes, so that saving encodes the new picture instead of returning the old file. Changes end
 * in Changed, which calls OnChange if one is set.
 */
#include "mainwindow/bitmaplist/SkinBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

void PutLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// BITMAPFILEHEADER, BITMAPINFOHEADER, then bottom-up rows of BGR triples,
// each padded to 4 bytes.
QByteArray EncodeBmp24(const QImage& picture) {
    // This format stores each pixel as one QRgb, which the row loop below reads directly.
    // Transparency is not written.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // Rounds the row length up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
    const quint32 stride = (quint32(width) * 3 + 3) & ~3u;
    const quint32 pixel_bytes = stride * quint32(height);
    const quint32 offset = kFileHeaderSize + kInfoHeaderSize;

    QByteArray out;
    out.reserve(qsizetype(offset + pixel_bytes));
    out.append("BM", 2);
    PutLe32(out, offset + pixel_bytes);
    PutLe32(out, 0);  // reserved
    PutLe32(out, offset);
    PutLe32(out, kInfoHeaderSize);
    PutLe32(out, quint32(width));
    PutLe32(out, quint32(height));
    PutLe16(out, 1);   // planes
    PutLe16(out, 24);  // bits per pixel
    PutLe32(out, 0);   // BI_RGB
    PutLe32(out, pixel_bytes);
    PutLe32(out, 0);  // horizontal resolution
    PutLe32(out, 0);  // vertical resolution
    PutLe32(out, 0);  // colours used
    PutLe32(out, 0);  // important colours
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Filled with zeros first, so the padding bytes have a fixed value.
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        out.append(row);
    }
    return out;
}

}  // namespace

SkinBitmap::SkinBitmap(QImage image) : image_(std::move(image)) {}

void SkinBitmap::Assign(const SkinBitmap& source) {
    image_ = source.image_;
    file_ = source.file_;
    handle_type_ = source.handle_type_;
    Changed();
}

void SkinBitmap::LoadFromBmpFile(const QByteArray& bytes) {
    if (bytes.isEmpty()) {  // an empty bitmap is stored as no bytes at all
        SetImage(QImage());
        return;
    }
    // The least size is the file header plus 12 bytes, the length of the shortest bitmap header,
    // the old core header.
    if (bytes.size() < kFileHeaderSize + 12 || !bytes.startsWith("BM")) throw InvalidBitmapError();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    // Decoded into a local, so a failure leaves picture and bytes untouched.
    QImage image = reader.read();
    if (image.isNull()) throw InvalidBitmapError();
    image_ = std::move(image);
    file_ = bytes;
    Changed();
}

// A file of no bytes is not an error; it gives an empty bitmap.
void SkinBitmap::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw InvalidBitmapError();
    LoadFromBmpFile(file.readAll());
}

QByteArray SkinBitmap::SaveToBmpFile() const {
    if (!file_.isEmpty()) return file_;
    return image_.isNull() ? QByteArray() : EncodeBmp24(image_);
}

void SkinBitmap::SetImage(QImage image) {
    image_ = std::move(image);
    // Without this, SaveToBmpFile would go on returning the file of the former picture.
    file_.clear();
    Changed();
}

void SkinBitmap::SetHandleType(TBitmapHandleType type) {
    // Setting the same type again stays silent, so callers can set it on each access without
    // raising OnChange.
    if (type == handle_type_) return;
    handle_type_ = type;
    Changed();
}

void SkinBitmap::Changed() {
    if (OnChange) OnChange();
}
