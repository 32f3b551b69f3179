/*
 * Checks the block codec both ways: exact encoder output, decoding of hand-made blocks, rejection
 * of corrupt ones and round trips of mixed data. A block opens with a flag byte, 0x80 before plain
 * bytes or 0x40 before coded items. In a coded block a 16-bit control word, high byte first,
 * describes up to 16 items from its top bit down: 0 for a literal byte, 1 for a reference. The
 * encoder's bytes are pinned, so a change that still round-trips can fail here.
 */
#include "mainwindow/bitmaplist/LzrwCodec.h"

#include <gtest/gtest.h>

#include <random>

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/BitmapListTestData.h"

namespace {

using testdata::Bytes;

// Chunks and the exact blocks existing streams hold for them.
TEST(LzrwCodec, EncodesKnownBlocksAndDecodesThemBack) {
    // 0xFF80 sets the top nine bits, one for each run below. A run has 12 zero bits, then 12 bits
    // of length less 16, then the byte: 0xFEF is 4079, so 4095 bytes, and 0x005 gives 21. 8 x 4095
    // + 21 = 32781, a full chunk.
    QByteArray runs_block = Bytes({0x40, 0xFF, 0x80});
    for (int i = 0; i < 8; ++i) runs_block += Bytes({0x00, 0x0F, 0xEF, 0x5A});  // 4095 each
    runs_block += Bytes({0x00, 0x00, 0x05, 0x5A});                              // 21
    // Twenty different bytes leave nothing to copy. Coded, they would take a flag, two control
    // words and 20 literals, 25 bytes against 21 stored.
    QByteArray counting;
    for (int i = 0; i < 20; ++i) counting.append(char(i));

    // In the last row 0x0100 marks the eighth item. After seven literals, 00 73 splits into a
    // 12-bit offset of 7 and a nibble of 3, the length less 3: six bytes from seven back.
    const struct {
        const char* name;
        QByteArray chunk;
        QByteArray block;
    } cases[] = {
        {"empty chunk is stored", {}, Bytes({0x80})},
        {"one byte is stored", "A", Bytes({0x80, 'A'})},
        {"incompressible is stored", counting, Bytes({0x80}) + counting},
        {"32781 equal bytes code as runs", QByteArray(kLzrwChunkSize, 0x5A), runs_block},
        {"literals, copies and a run", testdata::Bmp8x2(), testdata::Bmp8x2Block()},
        {"copy of overlapping text", "QRSTUVWQRSTUV", Bytes({0x40, 0x01, 0x00, 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 0x00, 0x73})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LzrwCompressBlock(c.chunk).toHex(' '), c.block.toHex(' '));
        EXPECT_EQ(LzrwDecompressBlock(c.block), c.chunk);
    }
}

TEST(LzrwCodec, PositionsFrom32768NeverMatch) {
    // The same text low in a chunk gives a copy item (see above); from
    // position 32768 on the stored position reads negative, so it stays literal.
    const QByteArray chunk = QByteArray(32768, '\0') + "QRSTUVWQRSTUV";
    const QByteArray block = LzrwCompressBlock(chunk);
    // A copy item for the second QRSTUV would end the block in 00 73, so literal text at the end
    // proves that none was made.
    EXPECT_TRUE(block.endsWith("QRSTUV")) << block.right(16).toHex(' ').toStdString();
    EXPECT_EQ(LzrwDecompressBlock(block), chunk);
}

TEST(LzrwCodec, DecodesHandMadeItems) {
    // Sixteen literals use up the first control word, so the seventeenth needs a second one before
    // it.
    QByteArray seventeen = Bytes({0x40, 0x00, 0x00}) + QByteArray(16, 'a') + Bytes({0x00, 0x00}) + "b";
    // A copy may read bytes it has just written, so it must go byte by byte: 00 22 is offset 2,
    // length 5, and turns AB into ABABABA.
    const struct {
        const char* name;
        QByteArray block;
        QByteArray output;
    } cases[] = {
        {"offset 1 length 18 repeats the last byte", Bytes({0x40, 0x40, 0x00, 'A', 0x00, 0x1F}), QByteArray(19, 'A')},
        {"overlapping copy of two bytes", Bytes({0x40, 0x20, 0x00, 'A', 'B', 0x00, 0x22}), "ABABABA"},
        {"longest run 4111", Bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'z'}), QByteArray(4111, 'z')},
        {"second control word after 16 items", seventeen, QByteArray(16, 'a') + "b"},
        {"no items", Bytes({0x40, 0x00, 0x00}), {}},
        {"stored block of the largest chunk", Bytes({0x80}) + QByteArray(kLzrwChunkSize, 'x'), QByteArray(kLzrwChunkSize, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LzrwDecompressBlock(c.block), c.output);
    }
}

TEST(LzrwCodec, RejectsCorruptBlocks) {
    // Seven of these runs give 28777 bytes; the eighth already passes the limit.
    QByteArray nine_runs = Bytes({0x40, 0xFF, 0x80});
    for (int i = 0; i < 9; ++i) nine_runs += Bytes({0x00, 0x0F, 0xFF, 'z'});  // 9 x 4111 > 32781
    // The first control word is used up here, so a block may only go on with a whole control word
    // and an item. A lone first control word, by contrast, decodes to nothing without an error.
    const QByteArray sixteen = Bytes({0x40, 0x00, 0x00}) + QByteArray(16, 'a');
    const struct {
        const char* name;
        QByteArray block;
    } cases[] = {
        {"no flag byte", {}},
        {"stored block too long", Bytes({0x80}) + QByteArray(kLzrwChunkSize + 1, 'x')},
        {"control word cut", Bytes({0x40, 0x00})},
        {"copy from before the start", Bytes({0x40, 0x40, 0x00, 'A', 0x00, 0x20})},
        {"copy at the very start", Bytes({0x40, 0x80, 0x00, 0x00, 0x10})},
        {"reference item cut", Bytes({0x40, 0x40, 0x00, 'A', 0x00})},
        {"run item cut", Bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x05})},
        {"output beyond 32781 bytes", nine_runs},
        {"next control word cut", sixteen + Bytes({0x00})},
        {"control word with no item", sixteen + Bytes({0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(LzrwDecompressBlock(c.block), BitmapListStreamError);
    }
}

TEST(LzrwCodec, RoundTripsMixedData) {
    // The fixed seed lets a failing chunk come up again in the next run.
    std::mt19937 random(1234);
    for (qsizetype size : {qsizetype(2), qsizetype(3), qsizetype(17), qsizetype(509), qsizetype(4097), qsizetype(32768), kLzrwChunkSize}) {
        SCOPED_TRACE(size);
        QByteArray chunk;
        // Words from a small vocabulary, runs and noise: every item kind.
        while (chunk.size() < size) {
            switch (random() % 4) {
            case 0: chunk.append(QByteArray(int(random() % 40), char(random()))); break;
            case 1: chunk.append(char(random())); break;
            default: chunk.append(QByteArray::number(int(random() % 50)) + " "); break;
            }
        }
        // The last piece appended may overshoot the size wanted.
        chunk.truncate(size);
        const QByteArray block = LzrwCompressBlock(chunk);
        // Storing the chunk costs just the flag byte, which bounds the size of a block.
        EXPECT_LE(block.size(), size + 1);
        EXPECT_EQ(LzrwDecompressBlock(block), chunk);
    }
}

}  // namespace
