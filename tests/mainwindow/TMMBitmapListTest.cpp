/*
 * Checks that a bitmap list writes and reads its two stream forms, plain under the signature MBML
 * and packed under MBMC, keeps its contents when a load fails, and reports its changes. Small
 * helpers build streams by hand from little-endian numbers and known bitmap files, so the expected
 * bytes do not come from the list under test. Load feeds such a stream through a device or in
 * place, and the stream tests then look at the count, the pixels or the bytes saved again.
 * Recorder and Watched turn events and observer calls into one ordered log, which the notification
 * tests compare with the expected order.
 */
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>
#include <stdexcept>
#include <string>
#include <vector>

#include "mainwindow/BitmapListTestData.h"
#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/LzrwCodec.h"
#include "mainwindow/bitmaplist/TMMBitmapListObserver.h"
#include "support/ScratchDir.h"

namespace {

using testdata::Bytes;

// The explicit length of 4 matters because the bytes may be zero: 1 becomes 01 00 00 00, and a
// constructor that looks for the end of a string would stop after the first byte.
QByteArray Le32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

std::unique_ptr<SkinBitmap> BitmapFrom(const QByteArray& file) {
    auto bitmap = std::make_unique<SkinBitmap>();
    bitmap->LoadFromBmpFile(file);
    return bitmap;
}

// A valid bitmap file of exactly the given size: 24-bit pixels, then filler.
QByteArray BmpOfSize(qsizetype size) {
    // The pixels alone take 100 * 100 * 3 = 30000 bytes, so the size asked for has to be larger
    // than that plus the headers. With a smaller one the filler length is negative, nothing is
    // appended and the file comes out too long.
    QImage image(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) image.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) & 0xFF));
    // The filler goes behind the pixel data, where it does not disturb the picture, yet a round
    // trip has to bring it back as part of the file.
    QByteArray file = SkinBitmap(image).SaveToBmpFile();
    file.append(QByteArray(size - file.size(), 'f'));
    return file;
}

// Through a device, or in place from bytes that outlive the list.
void Load(TMMBitmapList& list, const QByteArray& stream, bool in_place = false) {
    if (in_place) {
        list.LoadFromStaticBytes(stream);
        return;
    }
    // The buffer is gone when this function returns, so a list loaded this way cannot go back to
    // the device for its pixels later.
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    list.LoadFromStream(buffer);
}

TEST(TMMBitmapList, WritesAndReadsKnownStreams) {
    // A stream is a signature, a count and then the entries, so mid(8) drops the first two parts
    // and leaves one entry that can be repeated. An empty list still writes 8 bytes: its signature
    // and a zero count.
    const struct {
        const char* name;
        bool compressed;
        std::vector<QByteArray> files;
        QByteArray stream;
    } cases[] = {
        {"empty plain", false, {}, QByteArray("MBML") + Le32(0)},
        {"empty compressed", true, {}, QByteArray("MBMC") + Le32(0)},
        {"one plain", false, {testdata::Bmp8x2()}, testdata::PlainStream8x2()},
        {"one compressed", true, {testdata::Bmp8x2()}, testdata::CompressedStream8x2()},
        {"two compressed", true, {testdata::Bmp8x2(), testdata::Bmp8x2()},
         QByteArray("MBMC") + Le32(2) + testdata::CompressedStream8x2().mid(8) + testdata::CompressedStream8x2().mid(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMMBitmapList list;
        list.Compressed = c.compressed;
        // The temporary bitmap dies at the end of this statement, so the list has to hold a copy
        // of its own for the save below.
        for (const QByteArray& file : c.files) list.Add(*BitmapFrom(file));
        // Compared as spaced hex, so that a failure shows which byte differs.
        EXPECT_EQ(list.SaveToBytes().toHex(' '), c.stream.toHex(' '));

        for (const bool in_place : {false, true}) {
            SCOPED_TRACE(in_place ? "in place" : "from a device");
            TMMBitmapList read;
            // Reading goes by the stream's signature. This flag decides the form of the next save,
            // and a load does not set it, so it is set here for the bytes to match.
            read.Compressed = c.compressed;
            Load(read, c.stream, in_place);
            ASSERT_EQ(read.Count(), int(c.files.size()));
            EXPECT_EQ(read.SaveToBytes(), c.stream);
        }
    }
    // In place, a plain stream's bitmap keeps its file in the stream's own bytes.
    const QByteArray plain = testdata::PlainStream8x2();
    TMMBitmapList list;
    list.LoadFromStaticBytes(plain);
    // The file starts at byte 12, after the signature, the count and the entry's size, 4 bytes
    // each. EXPECT_EQ on char pointers compares addresses, so equal text in a copied buffer would
    // fail here.
    EXPECT_EQ(list.GetBitmap(0).SaveToBmpFile().constData(), plain.constData() + 12);
    EXPECT_EQ(list.GetBitmap(0).Image().pixel(0, 0), BitmapFrom(testdata::Bmp8x2())->Image().pixel(0, 0));
}

// Byte comparisons would not notice a picture decoded wrongly. Bitmap files keep the bottom row
// first and blue before red, so a flipped picture would show blue at (0, 0), and so would swapped
// channels.
TEST(TMMBitmapList, DecodedPixelsAreThePicture) {
    TMMBitmapList list;
    Load(list, testdata::CompressedStream8x2());
    const QImage& image = list.GetBitmap(0).Image();
    ASSERT_EQ(image.size(), QSize(8, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(4, 1), qRgb(255, 255, 255));
}

TEST(TMMBitmapList, CutsBitmapFilesIntoChunks) {
    const struct {
        qsizetype file_size;
        std::vector<qsizetype> chunk_sizes;
        QByteArray last_block;  // with its length; short chunks are stored
    } cases[] = {
        {kLzrwChunkSize, {kLzrwChunkSize}, {}},
        {kLzrwChunkSize + 1, {kLzrwChunkSize, 1}, Le32(2) + Bytes({0x80, 'f'})},
        {2 * kLzrwChunkSize + 5, {kLzrwChunkSize, kLzrwChunkSize, 5}, Le32(6) + Bytes({0x80}) + "fffff"},
    };
    // A chunk too short to pack is stored behind a 0x80 byte: one leftover byte gives a block of
    // length 2, five give length 6. Where no last block is listed, the endsWith check below passes
    // for any stream, and the full comparison does the work.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_size);
        const QByteArray file = BmpOfSize(c.file_size);
        TMMBitmapList list;
        list.Compressed = true;
        list.Add(*BitmapFrom(file));
        const QByteArray stream = list.SaveToBytes();

        QByteArray entry;
        qsizetype at = 0;
        for (qsizetype size : c.chunk_sizes) {
            // The expected entry is built from the codec directly, one block for each chunk. The
            // chunk sizes of a case must add up to its file size, or sliced would run past the end
            // or leave bytes out.
            const QByteArray block = LzrwCompressBlock(QByteArrayView(file).sliced(at, size));
            entry += Le32(quint32(block.size())) + block;
            at += size;
        }
        // The entry's total counts the length fields as well as the blocks, so two chunks add 8
        // bytes to the sum of their block sizes.
        EXPECT_EQ(stream, QByteArray("MBMC") + Le32(1) + Le32(quint32(entry.size())) + entry);
        EXPECT_TRUE(stream.endsWith(c.last_block));

        TMMBitmapList read;
        Load(read, stream);
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.GetBitmap(0).SaveToBmpFile(), file);
    }
}

TEST(TMMBitmapList, BadStreamLeavesTheListAsItWas) {
    const QByteArray plain = testdata::PlainStream8x2();
    const QByteArray packed = testdata::CompressedStream8x2();
    const QByteArray block = testdata::Bmp8x2Block();
    const QByteArray not_bmp = QByteArray("MBML") + Le32(1) + Le32(4) + "XXXX";
    // The good block has 47 bytes, 51 with its length field. A total of 3 cannot hold even that
    // field, and 50 is one byte short. In the huge case 0xFFFFFFFB is 0xFFFFFFFF less 4, so the
    // two lengths agree and only the bytes at hand contradict them. In the case over the limit all
    // 32783 bytes are present and the total fits, which leaves the block's size as the reason to
    // refuse it.
    const struct {
        const char* name;
        QByteArray stream;
    } cases[] = {
        {"empty", {}},
        {"signature cut", "MBM"},
        {"wrong signature", QByteArray("MBMX") + Le32(0)},
        {"count cut", QByteArray("MBML") + Bytes({1, 0})},
        {"count beyond the entries", QByteArray("MBML") + Le32(2) + plain.mid(8)},
        {"plain size beyond the data", plain.left(8) + Le32(0xFFFFFFF0) + plain.mid(12)},
        {"plain bitmap cut", plain.chopped(1)},
        {"not a bitmap file", not_bmp},
        {"total below a length field", QByteArray("MBMC") + Le32(1) + Le32(3) + Le32(47) + block},
        {"block longer than the total", QByteArray("MBMC") + Le32(1) + Le32(50) + Le32(47) + block},
        {"block over the limit", QByteArray("MBMC") + Le32(1) + Le32(32787) + Le32(32783) + Bytes({0x80}) + QByteArray(32782, 'x')},
        {"huge block length", QByteArray("MBMC") + Le32(1) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFB) + block},
        {"block cut", packed.chopped(1)},
        {"corrupt block", packed.left(16) + Bytes({0x40, 0x80, 0x00, 0x0F, 0xF3})},
        {"decodes to no bitmap", QByteArray("MBMC") + Le32(1) + Le32(7) + Le32(3) + Bytes({0x80, 'B', 'M'})},
    };
    for (const auto& c : cases) {
        for (const bool in_place : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (in_place ? ", in place" : ", from a device"));
            TMMBitmapList list;
            // The list starts with one good bitmap, so a load that cleared it or added entries
            // before finding the error would show up below.
            Load(list, plain);
            try {
                Load(list, c.stream, in_place);
                ADD_FAILURE() << "no error";
            } catch (const BitmapListStreamError& error) {
                EXPECT_STREQ(error.what(), "Invalid BitmapList stream");
            }
            ASSERT_EQ(list.Count(), 1);
            EXPECT_EQ(list.GetBitmap(0).SaveToBmpFile(), testdata::Bmp8x2());
        }
    }
}

TEST(TMMBitmapList, LoadReadsFromThePositionAndStopsAtTheEnd) {
    QBuffer buffer;
    buffer.setData("[End]\r\n" + testdata::CompressedStream8x2() + "tail");
    buffer.open(QIODevice::ReadOnly);
    // The text before the stream is 7 bytes long, five for the bracketed word and two for the line
    // end.
    buffer.seek(7);
    TMMBitmapList list;
    list.LoadFromStream(buffer);
    EXPECT_EQ(list.Count(), 1);
    // The load must take exactly its own bytes from the device, so that whatever follows the list
    // can be read next.
    EXPECT_EQ(buffer.readAll(), "tail");
}

TEST(TMMBitmapList, CodecEventsSeeEveryBlock) {
    // A handler pair that scrambles blocks on the way out and back in.
    auto scramble = [](TMMBitmapList&, std::uint8_t* buffer, std::uint32_t length) {
        // XOR with the same value undoes itself, 0x80 becoming 0xDA and then 0x80 again, so one
        // handler serves both directions. It works in place and cannot change a block's length.
        for (std::uint32_t i = 0; i < length; ++i) buffer[i] ^= 0x5A;
    };
    TMMBitmapList list;
    list.Compressed = true;
    list.Add(*BitmapFrom(testdata::Bmp8x2()));
    std::vector<std::uint32_t> lengths;
    list.OnEncode = [&](TMMBitmapList& sender, std::uint8_t* buffer, std::uint32_t length) {
        lengths.push_back(length);
        scramble(sender, buffer, length);
    };
    const QByteArray stream = list.SaveToBytes();
    // The handler sees the packed block without its length field, hence 47 and not 51.
    EXPECT_EQ(lengths, std::vector<std::uint32_t>{47});
    EXPECT_NE(stream, testdata::CompressedStream8x2());
    // The first 16 bytes are the signature, the count, the total and the block length. They stay
    // readable because the handler gets only what follows them.
    EXPECT_EQ(stream.left(16), testdata::CompressedStream8x2().left(16));

    TMMBitmapList read;
    // Set before the load, because the block has to be unscrambled before it can be unpacked.
    read.OnDecode = scramble;
    std::vector<QSize> loaded;
    read.OnBmpLoaded = [&](TMMBitmapList& sender, SkinBitmap& bmp) {
        EXPECT_EQ(&sender, &read);
        loaded.push_back(bmp.Image().size());
    };
    Load(read, stream);
    EXPECT_EQ(loaded, std::vector<QSize>{QSize(8, 2)});
    EXPECT_EQ(read.GetBitmap(0).SaveToBmpFile(), testdata::Bmp8x2());
}

struct Recorder : TMMBitmapListObserver {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void BitmapListChanged(TMMBitmapList&) override { log->push_back("observer"); }
};

// The order of the members matters. The log comes first because the observer takes its address,
// and the list comes last so that it is destroyed while both still exist. The handlers capture
// this, so a Watched must not be copied or moved.
struct Watched {
    std::vector<std::string> log;
    Recorder observer{&log};
    TMMBitmapList list;
    Watched() {
        list.OnChanging = [this](TMMBitmapList&) { log.push_back("changing"); };
        list.OnChange = [this](TMMBitmapList&) { log.push_back("change"); };
        list.AddObserver(&observer);
    }
};

TEST(TMMBitmapList, NotifiesOncePerUpdate) {
    using Log = std::vector<std::string>;
    // Observers hear of a change before the OnChange handler does.
    const Log once = {"changing", "observer", "change"};
    const SkinBitmap bitmap(QImage(2, 2, QImage::Format_RGB32));
    const struct {
        const char* name;
        std::function<void(TMMBitmapList&)> action;
        Log expected;
    } cases[] = {
        {"add", [&](TMMBitmapList& l) { l.Add(bitmap); }, once},
        {"nested updates", [&](TMMBitmapList& l) {
             l.BeginUpdate();
             l.BeginUpdate();
             l.Add(bitmap);
             l.EndUpdate();
             // The inner update has ended but the outer one is still open, so this add must not
             // notify on its own.
             l.Add(bitmap);
             l.EndUpdate();
         }, once},
        {"add list", [&](TMMBitmapList& l) { l.AddList(l); }, once},
        {"clear", [&](TMMBitmapList& l) { l.Clear(); }, once},
        {"stream load", [&](TMMBitmapList& l) { Load(l, testdata::PlainStream8x2()); }, once},
        {"change of a held bitmap", [&](TMMBitmapList& l) { l.GetBitmap(1).SetImage(QImage(1, 1, QImage::Format_RGB32)); },
         {"observer", "change"}},
        {"handle type applied on fetch", [&](TMMBitmapList& l) {
             // Giving a bitmap the list's handle type as it is fetched does not count as a change,
             // so the log stays empty.
             l.HandleType = TBitmapHandleType::bmDIB;
             EXPECT_EQ(l.GetBitmap(0).HandleType(), TBitmapHandleType::bmDIB);
         }, {}},
        {"replaced bitmap", [&](TMMBitmapList& l) {
             // The replacement logs all three entries. The last two come from changing the new
             // bitmap afterwards, which shows that the list listens to it as well; such a change
             // has no "changing" entry.
             l.SetBitmap(0, std::make_unique<SkinBitmap>());
             l.GetBitmap(0).SetImage(QImage(1, 1, QImage::Format_RGB32));
         }, {"changing", "observer", "change", "observer", "change"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh list with two bitmaps, since one case reaches for index 1. The
        // two adds log six entries, which are cleared before the action.
        Watched w;
        w.list.Add(bitmap);
        w.list.Add(bitmap);
        w.log.clear();
        c.action(w.list);
        EXPECT_EQ(w.log, c.expected);
    }
}

TEST(TMMBitmapList, DetachedObserverAndFailingObserver) {
    Watched w;
    w.list.RemoveObserver(&w.observer);
    w.list.Add(SkinBitmap());
    EXPECT_EQ(w.log, (std::vector<std::string>{"changing", "change"}));

    struct Failing : TMMBitmapListObserver {
        void BitmapListChanged(TMMBitmapList&) override { throw std::runtime_error("draw failed"); }
    } failing;
    w.list.AddObserver(&failing);
    // The observer's exception reaches the caller of Delete. If the update counter stayed raised,
    // the add below would look nested and log nothing.
    EXPECT_THROW(w.list.Delete(0), std::runtime_error);
    // The counter came back down: later changes notify again.
    w.list.RemoveObserver(&failing);
    w.log.clear();
    w.list.Add(SkinBitmap());
    EXPECT_EQ(w.log, (std::vector<std::string>{"changing", "change"}));
}

TEST(TMMBitmapList, AssignCopiesBitmapsAndCompressed) {
    TMMBitmapList source;
    source.Compressed = true;
    // Loading a plain stream leaves Compressed set, so the target can show that Assign copied the
    // flag and not just the bitmaps.
    Load(source, testdata::PlainStream8x2());
    TMMBitmapList target;
    target.Add(SkinBitmap(QImage(3, 3, QImage::Format_RGB32)));
    target.Add(SkinBitmap(QImage(3, 3, QImage::Format_RGB32)));

    target.Assign(&source);
    // The target's two earlier bitmaps are replaced, not added to.
    ASSERT_EQ(target.Count(), 1);
    EXPECT_TRUE(target.Compressed);
    EXPECT_EQ(target.SaveToBytes(), testdata::CompressedStream8x2());
    // A copy: changing it leaves the source alone.
    target.GetBitmap(0).SetImage(QImage(1, 1, QImage::Format_RGB32));
    EXPECT_EQ(source.GetBitmap(0).Image().size(), QSize(8, 2));

    // A null source empties the target.
    target.Assign(nullptr);
    EXPECT_EQ(target.Count(), 0);
}

TEST(TMMBitmapList, InsertDeleteAndBadIndexes) {
    TMMBitmapList list;
    for (int width : {1, 3}) list.Add(SkinBitmap(QImage(width, 1, QImage::Format_RGB32)));
    // Widths 1 and 3 become 1, 2, 3. The next insert, at an index equal to the count, appends the
    // 4.
    list.Insert(1, SkinBitmap(QImage(2, 1, QImage::Format_RGB32)));
    list.Insert(3, SkinBitmap(QImage(4, 1, QImage::Format_RGB32)));
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetBitmap(i).Width(), i + 1);
    list.Delete(0);
    EXPECT_EQ(list.GetBitmap(0).Width(), 2);

    // Three bitmaps are left, so 0 to 2 can be fetched or deleted, while an insert may also use 3.
    EXPECT_THROW(list.GetBitmap(3), std::out_of_range);
    EXPECT_THROW(list.GetBitmap(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(3), std::out_of_range);
    EXPECT_THROW(list.Insert(5, SkinBitmap()), std::out_of_range);
}

TEST(TMMBitmapList, FilesRoundTrip) {
    ScratchDir dir;
    TMMBitmapList list;
    list.Compressed = true;
    list.AddFromFile(dir.write("Bitmap 00.bmp", testdata::Bmp8x2()));
    // Neither failed add may leave an entry behind: the file saved below has to equal the stream
    // of a single bitmap.
    EXPECT_THROW(list.AddFromFile(dir.write("Bitmap 01.bmp", "BM not really")), InvalidBitmapError);
    EXPECT_THROW(list.AddFromFile(dir.file("missing.bmp")), InvalidBitmapError);
    list.SaveToFile(dir.file("Bitmaps.bml"));
    EXPECT_EQ(dir.read("Bitmaps.bml"), testdata::CompressedStream8x2());
}

TEST(SkinBitmap, WritesPicturesAsUncompressedBitmapFiles) {
    QImage image(8, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (int x = 0; x < 8; ++x) image.setPixel(x, 1, x < 4 ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    EXPECT_EQ(SkinBitmap(image).SaveToBmpFile().toHex(' '), testdata::Bmp8x2().toHex(' '));

    // An empty bitmap is no bytes, both ways.
    EXPECT_TRUE(SkinBitmap().SaveToBmpFile().isEmpty());
    SkinBitmap loaded(image);
    // No bytes make an empty bitmap and replace the picture held before, while bytes that are no
    // bitmap raise an error.
    loaded.LoadFromBmpFile({});
    EXPECT_TRUE(loaded.Empty());
}

}  // namespace
