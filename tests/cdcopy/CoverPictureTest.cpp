// The cover without widgets: which files load, the blades and the trim, the stretched
// 450 x 450 cover and its file, the web addresses that may be opened, scanned frames.
#include "cdcopy/covers/CoverPicture.h"
#include "library/QtPrinters.h"
#include "platform/SaneScanner.h"
#include "support/ScratchDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A file's kind is decided by its ending alone, with letter case ignored: ".BMP" and ".Jpg" count,
// while ".jpeg" does not, and neither does an empty name. The second half shows that
// LoadPictureFile then decodes strictly as the kind it is given.
TEST(CoverPictureTest, OnlyBmpAndJpgEndingsLoad) {
    const struct {
        const char* name;
        PictureFileKind kind;
    } cases[] = {{"/a/Cover.bmp", PictureFileKind::Bitmap}, {"/a/SCAN.BMP", PictureFileKind::Bitmap},
                 {"/a/front.Jpg", PictureFileKind::Jpeg},   {"/a/front.jpeg", PictureFileKind::None},
                 {"/a/front.png", PictureFileKind::None},    {"", PictureFileKind::None}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureFileKindOf(c.name), c.kind) << c.name;

    // The kind comes from the name, not the bytes: a PNG named ".bmp" is not read.
    ScratchDir dir;
    QImage picture(4, 3, QImage::Format_RGB888);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.file("real.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(dir.file("fake.bmp"), "PNG"));
    EXPECT_EQ(LoadPictureFile(dir.file("real.bmp"), PictureFileKind::Bitmap).size(), QSize(4, 3));
    // A file of the wrong format and a missing file both come back as a null picture, so a single
    // isNull check covers either failure.
    EXPECT_TRUE(LoadPictureFile(dir.file("fake.bmp"), PictureFileKind::Bitmap).isNull());
    EXPECT_TRUE(LoadPictureFile(dir.file("missing.bmp"), PictureFileKind::Bitmap).isNull());
}

// A single slider value drives both blade pairs. Positive values move the left and right blades,
// negative ones the top and bottom blades, and the other pair rests at 0 and 236. The blades of a
// pair stay 236 apart, so 214 puts the far blade at 214 + 236 = 450, the edge of the view, and -30
// gives 30 and 266.
TEST(CoverPictureTest, SlidersPlaceTheBladesOverTheWholeView) {
    const struct {
        int slide;
        int left, right, top, bottom;
    } cases[] = {{0, 0, 236, 0, 236}, {214, 214, 450, 0, 236}, {-214, 0, 236, 214, 450}, {-30, 0, 236, 30, 266}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slide);
        EXPECT_EQ(LeftBladePosition(c.slide), c.left);
        EXPECT_EQ(RightBladePosition(c.slide), c.right);
        EXPECT_EQ(TopBladePosition(c.slide), c.top);
        EXPECT_EQ(BottomBladePosition(c.slide), c.bottom);
    }
}

TEST(CoverPictureTest, TrimRegionScalesTheBladesToThePicture) {
    const struct {
        QSize picture;
        // The blades are given as left, right, top, bottom in the 450 x 450 view. For a 900 x 900
        // picture the factor is 2, so 30, 420, 45, 405 becomes x = 60, y = 90, width 840 - 60 =
        // 780 and height 810 - 90 = 720.
        CropBlades blades;
        // Edges are rounded first and the size is their difference. In the 15 x 15 case the top
        // goes to 2 and the bottom to 15, which gives height 13; rounding 405 x 15 / 450 = 13.5
        // directly would give 14. Each axis has its own scale: at width 176, blades 100 and 300
        // land on 39 and 117, so 78 wide.
        QRect region;
    } cases[] = {
        {{900, 900}, {30, 420, 45, 405}, {60, 90, 780, 720}},
        {{450, 450}, {0, 450, 0, 450}, {0, 0, 450, 450}},
        // 15 x 15 / 450 = 0.5 goes to 0, 45 x 15 / 450 = 1.5 to 2: halves to even.
        {{15, 15}, {15, 450, 45, 450}, {0, 2, 15, 13}},
        {{176, 100}, {100, 300, 0, 450}, {39, 0, 78, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimRegion(c.picture, c.blades), c.region) << c.region.x() << "," << c.region.y();
}

TEST(CoverPictureTest, TrimCopiesThePartIntoA24BitPicture) {
    // The source has 32 bits a pixel, so the format check below proves a conversion and not a
    // plain copy.
    QImage picture(900, 900, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    picture.setPixel(60, 90, qRgb(255, 0, 0));     // the new top left corner
    // The last pixel inside the region is 60 + 780 - 1 = 839 across and 90 + 720 - 1 = 809 down. A
    // region off by one would pick up white here.
    picture.setPixel(839, 809, qRgb(0, 0, 255));   // the new bottom right corner
    const QImage trimmed = TrimPicture(picture, {30, 420, 45, 405});
    ASSERT_EQ(trimmed.size(), QSize(780, 720));
    EXPECT_EQ(trimmed.format(), QImage::Format_RGB888);
    EXPECT_EQ(trimmed.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(trimmed.pixel(779, 719), qRgb(0, 0, 255));
    // Trimming with no picture loaded gives a null picture again.
    EXPECT_TRUE(TrimPicture(QImage(), {30, 420, 45, 405}).isNull());
}

TEST(CoverPictureTest, TheCoverIsStretchedTo450SquareAndWrittenWhole) {
    // 176 x 100: left half red, right half blue; the cover keeps no proportions.
    QImage preview(176, 100, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 88; ++x)
            preview.setPixel(x, y, qRgb(255, 0, 0));
    // Keeping the proportions would make the picture 450 x 256 and leave bands of about 97 rows
    // above and below. Rows 2 and 447 would lie in those bands, so their colours prove the
    // stretch. The seam moves from column 88 to 225, and columns 100 and 350 stay well clear of
    // any blending there.
    const QImage cover = CoverBitmap(preview);
    ASSERT_EQ(cover.size(), QSize(450, 450));
    EXPECT_EQ(cover.format(), QImage::Format_RGB888);
    EXPECT_EQ(cover.pixel(100, 2), qRgb(255, 0, 0)) << "no band above the picture";
    EXPECT_EQ(cover.pixel(350, 447), qRgb(0, 0, 255)) << "no band below it";

    ScratchDir dir;
    // An older cover is put in place first, so the write has to replace a file and not just create
    // one.
    dir.write("Cover.jpg", "an old cover");
    WriteCoverFile(dir.path(), cover);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Cover.jpg"}) << "no temporary file stays";
    const QByteArray bytes = dir.read("Cover.jpg");
    // The file holds exactly what CoverJpeg returns, so encoding the same picture twice must give
    // the same bytes.
    EXPECT_EQ(bytes, CoverJpeg(cover));
    QImage quality_85;
    ASSERT_TRUE(quality_85.loadFromData(bytes, "JPEG"));
    EXPECT_EQ(quality_85.size(), QSize(450, 450));
    // The same cover is encoded in memory at quality 50 for comparison, and its bytes must differ
    // from those of the file.
    EXPECT_NE(bytes, [&] {
        QByteArray other;
        QBuffer buffer(&other);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "JPEG", 50);
        return other;
    }()) << "written at quality 85, not another";
}

TEST(CoverPictureTest, OnlyWebAddressesWithAHostMayBeOpened) {
    const struct {
        const char* line;
        bool allowed;
    } cases[] = {{"http://www.example.com/covers?q=1", true},
                 {"  HTTPS://example.com/  ", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"ftp://example.com/", false},
                 {"www.example.com", false},
                 {"http://", false},
                 {"", false}};
    for (const auto& c : cases) {
        // The output address is new for each line, so nothing carries over from the line before;
        // the verdict is what gets compared.
        QUrl url;
        EXPECT_EQ(CoverPageAddress(c.line, url), c.allowed) << c.line;
    }
}

TEST(CoverPictureTest, ScannedFramesBecomePictures) {
    // The row length is given apart from the width, because rows may carry padding. In the grey
    // case a row is 3 bytes for 2 pixels, so the second row starts at 0x30, and the 0xff bytes
    // must not show up as pixels.
    const auto frame = [](int width, int height, int depth, bool color, int bytes_per_line, QByteArray data) {
        ScanFrame f;
        f.width = width;
        f.height = height;
        f.depth = depth;
        f.color = color;
        f.bytes_per_line = bytes_per_line;
        f.data = std::move(data);
        return f;
    };
    const struct {
        const char* name;
        // The byte strings are built with an explicit length, since some contain zero bytes that
        // would otherwise end them early.
        ScanFrame frame;
        // 0 can't clash with a real colour: qRgb sets the alpha to 255, so even black is not 0.
        QRgb first;  // the pixel at 0, 0; 0: no picture
        QRgb last;   // at width - 1, height - 1
    } cases[] = {
        {"grey, padded rows", frame(2, 2, 8, false, 3, QByteArray("\x10\x20\xff\x30\x40\xff", 6)), qRgb(16, 16, 16),
         qRgb(64, 64, 64)},
        {"colour", frame(1, 2, 8, true, 3, QByteArray("\xff\x00\x00\x00\x00\xff", 6)), qRgb(255, 0, 0), qRgb(0, 0, 255)},
        {"16 bits", frame(1, 1, 16, false, 2, [] {
             // The sample is copied in the machine's own byte order, so the expected 0xAB is its
             // high byte on either kind of machine.
             const quint16 sample = 0xABCD;
             return QByteArray(reinterpret_cast<const char*>(&sample), 2);
         }()),
         qRgb(0xAB, 0xAB, 0xAB), qRgb(0xAB, 0xAB, 0xAB)},
        {"line art: set bits are black", frame(9, 1, 1, false, 2, QByteArray("\x80\x80", 2)), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"rows longer than the data", frame(2, 3, 8, false, 2, QByteArray(4, '\0')), 0, 0},
        {"rows shorter than the width", frame(4, 1, 8, true, 4, QByteArray(4, '\0')), 0, 0},
        {"no width", frame(0, 1, 8, false, 1, QByteArray(1, '\0')), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ScanFrameImage(c.frame);
        // Frames whose sizes don't fit together must give a null picture: 3 rows of 2 bytes need 6
        // bytes but only 4 are there, and 4 colour pixels need 12 bytes in a row of 4. Such a
        // picture has no pixels to read, so the loop goes on.
        if (c.first == 0) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_EQ(image.size(), QSize(c.frame.width, c.frame.height));
        EXPECT_EQ(image.pixel(0, 0), c.first);
        EXPECT_EQ(image.pixel(c.frame.width - 1, c.frame.height - 1), c.last);
    }
    // Line art: the clear bits between are white.
    EXPECT_EQ(ScanFrameImage(frame(9, 1, 1, false, 2, QByteArray("\x80\x80", 2))).pixel(1, 0), qRgb(255, 255, 255));
}

}  // namespace
