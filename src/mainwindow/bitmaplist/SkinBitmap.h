#pragma once
// One skin bitmap: the picture the skinned controls draw, and the Windows
// bitmap file it was loaded from. A loaded bitmap writes back exactly the
// bytes it was read from, so bitmap-list streams round-trip byte for byte.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>

enum class TBitmapHandleType { bmDIB, bmDDB };

// A Windows bitmap file that does not decode.
class InvalidBitmapError : public std::runtime_error {
public:
    InvalidBitmapError() : std::runtime_error("Bitmap image is not valid") {}
};

class SkinBitmap {
public:
    SkinBitmap() = default;
    explicit SkinBitmap(QImage image);
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    // Takes picture, file bytes and handle type of the source; then OnChange.
    void Assign(const SkinBitmap& source);

    // Replaces the picture by the one in a Windows bitmap file ("BM"...);
    // no bytes give an empty bitmap. Throws InvalidBitmapError and stays unchanged when it does not decode.
    void LoadFromBmpFile(const QByteArray& bytes);
    // Same from a file on disk; a file that cannot be read also throws
    // InvalidBitmapError.
    void LoadFromFile(const QString& path);
    // The Windows bitmap file: the bytes loaded when the picture came from a
    // file, else a 24-bit uncompressed bitmap file of the picture; no bytes
    // for an empty bitmap.
    QByteArray SaveToBmpFile() const;

    const QImage& Image() const { return image_; }
    void SetImage(QImage image);
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull(); }

    TBitmapHandleType HandleType() const { return handle_type_; }
    // A different type counts as a change (OnChange); no effect on drawing.
    void SetHandleType(TBitmapHandleType type);

    // Called after every change of the picture or the handle type.
    std::function<void()> OnChange;

private:
    void Changed();

    QImage image_;
    QByteArray file_;  // empty when the picture was not loaded from a file
    TBitmapHandleType handle_type_ = TBitmapHandleType::bmDDB;
};
