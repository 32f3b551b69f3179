#pragma once
// The album cover without widgets: which picture files load, the crop editor's blades and
// trim, the 450 x 450 cover and its JPEG file, the list of cover web pages and which of
// its addresses may be opened, and scanned frames as pictures.
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

struct ScanFrame;

inline constexpr int CoverPixels = 450;
inline constexpr int CoverJpegQuality = 85;
inline constexpr int ScanDotsPerInch = 300;
inline constexpr char CoverFileName[] = "Cover.jpg";
inline constexpr char CoverUrlListName[] = "CDCoverURLs.txt";

// By the last three characters of the name, in upper case: "BMP" and "JPG" only.
enum class PictureFileKind { None, Bitmap, Jpeg };
PictureFileKind PictureFileKindOf(const QString& path);
// The file read as that kind; a null picture when it cannot be read or kind is None.
QImage LoadPictureFile(const QString& path, PictureFileKind kind);

// The blades' places in pixels of the 450-pixel editor view (left/top from the
// picture's left/top edge). The horizontal sliders run 0 to 214, the vertical ones -214 to 0.
inline constexpr int BladeSlideRange = 214;
struct CropBlades {
    int left = 0;
    int right = CoverPixels;
    int top = 0;
    int bottom = CoverPixels;
};
int LeftBladePosition(int slide);
int RightBladePosition(int slide);
int TopBladePosition(int slide);
int BottomBladePosition(int slide);

// The part of a picture of that size between the blades: each edge is the blade's place
// scaled from 450 to the picture's width or height, rounded half to even.
QRect TrimRegion(QSize picture, const CropBlades& blades);
// That part copied into a 24-bit picture; the picture itself when the part is empty.
QImage TrimPicture(const QImage& picture, const CropBlades& blades);

// The picture stretched over a 24-bit picture of 450 x 450 pixels, proportions not kept.
QImage CoverBitmap(const QImage& picture);
// The cover's JPEG at quality 85; empty when it cannot be encoded.
QByteArray CoverJpeg(const QImage& cover);
// Writes "Cover.jpg" into folder whole (temporary file renamed over). Throws FileError.
void WriteCoverFile(const QString& folder, const QImage& cover);

// The lines of "CDCoverURLs.txt"; empty when the file is missing. Throws FileError when
// it is there but cannot be read.
QStringList ReadCoverUrls(const QString& path);
// A line of that list may be opened only as an http or https address with a host: other
// schemes (files, programs) are not handed to the desktop.
bool CoverPageAddress(const QString& line, QUrl& url);

// A scanned frame as a picture; null when the frame's sizes do not fit its bytes.
QImage ScanFrameImage(const ScanFrame& frame);
