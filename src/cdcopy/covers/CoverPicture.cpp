/*
 * Turns picture files and scanner frames into images, crops them and writes them out as a JPEG
 * cover. PictureFileKindOf picks the decoder that LoadPictureFile uses, and the slider functions
 * yield the blade places that TrimRegion scales to the real picture for TrimPicture.
 * WriteCoverFile encodes the image exactly as handed over, so stretching it with CoverBitmap has
 * to come first. The functions share no state; the list of web addresses is handled separately
 * from the pictures.
 */
#include "cdcopy/covers/CoverPicture.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/SaneScanner.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

// The dot is not checked, only three characters are: "photo.jpeg" ends in "PEG" and gives None.
PictureFileKind PictureFileKindOf(const QString& path) {
    const QString ending = path.right(3).toUpper();
    if (ending == QLatin1String("BMP"))
        return PictureFileKind::Bitmap;
    if (ending == QLatin1String("JPG"))
        return PictureFileKind::Jpeg;
    return PictureFileKind::None;
}

QImage LoadPictureFile(const QString& path, PictureFileKind kind) {
    if (kind == PictureFileKind::None)
        return {};
    QImageReader reader(path, kind == PictureFileKind::Bitmap ? "bmp" : "jpeg");
    // With detection off the content must match the name: a PNG renamed to ".jpg" gives a null
    // picture.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

int LeftBladePosition(int slide) { return std::clamp(slide, 0, BladeSlideRange); }
// Runs from 236 (slide 0) to 450 (slide 214). The left blade stops at 214, so the two cannot
// cross.
int RightBladePosition(int slide) { return CoverPixels - BladeSlideRange + std::clamp(slide, 0, BladeSlideRange); }
// Vertical sliders are negative, so the sign is turned: slide -50 puts the top blade at 50.
int TopBladePosition(int slide) { return -std::clamp(slide, -BladeSlideRange, 0); }
// Slide -214 gives 450 and slide 0 gives 236, which stays below the top blade's limit of 214.
int BottomBladePosition(int slide) { return CoverPixels - BladeSlideRange - std::clamp(slide, -BladeSlideRange, 0); }

QRect TrimRegion(QSize picture, const CropBlades& blades) {
    const auto scaled = [](int size, int place) {
        // For a width of 1000 and a blade at 100 this is 222.2, so 222. Multiplying as double
        // keeps the fraction for the rounding.
        return static_cast<int>(std::nearbyint(double(size) * place / CoverPixels));
    };
    const int left = scaled(picture.width(), blades.left);
    const int right = scaled(picture.width(), blades.right);
    const int top = scaled(picture.height(), blades.top);
    const int bottom = scaled(picture.height(), blades.bottom);
    // Width and height are differences of rounded edges; crossed blades give 0, which TrimPicture
    // takes as nothing to cut.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QImage TrimPicture(const QImage& picture, const CropBlades& blades) {
    const QRect region = TrimRegion(picture.size(), blades);
    if (picture.isNull() || region.isEmpty())
        return picture;
    return picture.copy(region).convertToFormat(QImage::Format_RGB888);
}

QImage CoverBitmap(const QImage& picture) {
    QImage cover(CoverPixels, CoverPixels, QImage::Format_RGB888);
    // A null picture leaves the cover plain white, and transparent parts of a picture show white.
    cover.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter painter(&cover);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(cover.rect(), picture);
    }
    return cover;
}

QByteArray CoverJpeg(const QImage& cover) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!cover.save(&buffer, "JPEG", CoverJpegQuality))
        return {};
    return bytes;
}

void WriteCoverFile(const QString& folder, const QImage& cover) {
    const QString path = folder + u'/' + QLatin1String(CoverFileName);
    const QByteArray bytes = CoverJpeg(cover);
    // Encoding is finished before the folder is touched, so a failure here leaves an existing
    // cover file as it was.
    if (bytes.isEmpty())
        throw FileError(path, QStringLiteral("Cannot encode the cover picture"));
    WriteFileAtomically(path, bytes);
}

QStringList ReadCoverUrls(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    return ReadTextLines(path);
}

bool CoverPageAddress(const QString& line, QUrl& url) {
    // url is overwritten even when the result is false, so callers must test the result before
    // using it.
    url = QUrl(line.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QImage ScanFrameImage(const ScanFrame& frame) {
    const int channels = frame.color ? 3 : 1;
    // The row must hold width * depth * channels bits and the data all rows. The products are
    // taken in 64 bits so large sizes cannot overflow and pass the test.
    if (frame.width <= 0 || frame.height <= 0 || frame.bytes_per_line <= 0 ||
        qint64{frame.bytes_per_line} * 8 < qint64{frame.width} * frame.depth * channels ||
        frame.data.size() < qint64{frame.bytes_per_line} * frame.height)
        return {};
    QImage image(frame.width, frame.height, frame.color ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    for (int y = 0; y < frame.height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(frame.data.constData()) + qsizetype{y} * frame.bytes_per_line;
        // Fetched for each row because QImage pads its rows to four bytes, so they need not follow
        // each other directly.
        uchar* out = image.scanLine(y);
        const int samples = frame.width * channels;
        for (int i = 0; i < samples; ++i) {
            switch (frame.depth) {
            // The leftmost pixel is the highest bit: i = 10 reads byte 1 shifted right by 5.
            case 1: out[i] = (in[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255; break;  // set bits are black
            case 16: {
                quint16 sample = 0;
                // memcpy reads the sample in the machine's byte order without needing an aligned
                // address; the high byte is kept, so 0x12FF becomes 0x12.
                std::memcpy(&sample, in + 2 * i, 2);
                out[i] = static_cast<uchar>(sample >> 8);
                break;
            }
            default: out[i] = in[i]; break;
            }
        }
    }
    return image;
}
