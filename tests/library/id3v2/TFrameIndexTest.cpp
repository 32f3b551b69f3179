/*
 * Exercises the in-memory frame list: adding and deleting frames, range checks, flags, and the
 * unsynchronisation and zlib steps that rewrite a frame's data. Frames are numbered from 1. Each
 * frame carries two sets of flag bytes: the flags proper, and state flags that tell what form the
 * data is in now. The transformations consult and update the state flags, so most tests place raw
 * data with a chosen state, run one step, and then compare data, state and data length.
 */
#include "library/id3v2/TFrameIndex.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes ints so that values from 0x80 up need no cast at the call, and keeps zero bytes, which a C
// string would end at.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Adds a frame whose data is declared to be in the given state without running any transformation,
// so a test can present broken or already packed data. Returns the frame's number.
int AddWithData(TFrameIndex& index, const char* id, const QByteArray& data, uint8_t state = 0) {
    const int i = index.AddFrame(id);
    index.FrameData(i) = data;
    // Byte 2 of the state holds the format bits: 0x08 compressed, 0x04 encrypted, 0x02
    // unsynchronised.
    index.SetStateFlags(i, 2, state);
    return i;
}

// An identifier is four ASCII letters or digits. Lower case is raised, and a refusal returns 0,
// which is free for that because frames count from 1.
TEST(TFrameIndexTest, AddFrameUpperCasesAndRefusesBadIdentifiers) {
    struct Case {
        const char* id;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"tit2", "TIT2"}, {"COMM", "COMM"}, {"TYE4", "TYE4"},
        {"TIT", nullptr}, {"TIT22", nullptr}, {"TI T", nullptr}, {"TI-2", nullptr}, {"T\xe9T2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TFrameIndex index;
        // Latin-1 turns the byte E9 into one letter, so that identifier has the right length and
        // has to be refused for the character itself.
        const int i = index.AddFrame(QString::fromLatin1(c.id));
        if (!c.stored) {
            EXPECT_EQ(i, 0);
            EXPECT_EQ(index.Count(), 0u);
            continue;
        }
        ASSERT_EQ(i, 1);
        EXPECT_EQ(index.GetFrameID(1), c.stored);
        EXPECT_TRUE(index.IsChanged(1));
        EXPECT_EQ(index.GetDataSize(1), 0);
        EXPECT_EQ(index.GetFlags(1, 2), 0);
        EXPECT_EQ(index.GetDataLength(1), 0u);
    }
}

TEST(TFrameIndexTest, DeleteFrameKeepsTheOthersInOrder) {
    TFrameIndex index;
    index.AddFrame("TIT2");
    index.AddFrame("TPE1");
    index.AddFrame("TALB");
    // Deleting out of range returns 0 instead of throwing, unlike the calls tested below.
    EXPECT_EQ(index.DeleteFrame(0), 0);
    EXPECT_EQ(index.DeleteFrame(4), 0);
    EXPECT_EQ(index.DeleteFrame(2), 1);
    ASSERT_EQ(index.Count(), 2u);
    // With frame 2 gone, the former frame 3 moves down to number 2.
    EXPECT_EQ(index.GetFrameID(1), "TIT2");
    EXPECT_EQ(index.GetFrameID(2), "TALB");
    index.Clear();
    EXPECT_EQ(index.Count(), 0u);
}

TEST(TFrameIndexTest, EveryIndexedCallChecksTheRange) {
    TFrameIndex index;
    index.AddFrame("TIT2");
    const std::function<void(int)> calls[] = {
        [&](int i) { index.IsCompressed(i); },
        [&](int i) { index.TagAlterPreservation(i); },
        [&](int i) { index.StateUnsynchronised(i); },
        [&](int i) { index.SetGroupId(i, 1); },
        [&](int i) { index.SetFlags(i, 1, 0); },
        [&](int i) { index.GetDataSize(i); },
        [&](int i) { index.CompressFrame(i, 2); },
        [&](int i) { index.UnsyncFrame(i); },
    };
    // With one frame in the list, 1 is the only valid number; these are the values just below and
    // above it, and a negative one.
    for (int bad : {0, 2, -1}) {
        for (const auto& call : calls) {
            SCOPED_TRACE(bad);
            try {
                call(bad);
                ADD_FAILURE() << "no range error";
            } catch (const FrameRangeError& e) {
                EXPECT_STREQ(e.what(), "Array range out of bounds.");
            }
        }
    }
    // The flag byte number is checked too: just 1 and 2 exist, even for a valid frame.
    EXPECT_THROW(index.GetFlags(1, 3), FrameRangeError);
    EXPECT_THROW(index.SetStateFlags(1, 0, 0), FrameRangeError);
}

TEST(TFrameIndexTest, FlagTestsReadTheirOwnByte) {
    TFrameIndex index;
    const int i = index.AddFrame("TIT2");
    // 0x70 sets the three status bits 0x40, 0x20 and 0x10; 0x4F sets all five format bits. With
    // the state left at zero, a test that read the wrong set would show up.
    index.SetFlags(i, 1, 0x70);
    index.SetFlags(i, 2, 0x4F);
    index.SetStateFlags(i, 2, 0x00);
    EXPECT_TRUE(index.TagAlterPreservation(i) && index.FileAlterPreservation(i) && index.IsReadOnly(i));
    EXPECT_TRUE(index.IsGrouped(i) && index.IsCompressed(i) && index.IsEncrypted(i) &&
                index.IsUnsynchronised(i) && index.HasDataLength(i));
    EXPECT_FALSE(index.StateGrouped(i) || index.StateCompressed(i) || index.StateEncrypted(i) ||
                 index.StateUnsynchronised(i));
    // 0x4E is 0x4F without 0x01, the data length bit, for which no state test is called here.
    index.SetStateFlags(i, 2, 0x4E);
    EXPECT_TRUE(index.StateGrouped(i) && index.StateCompressed(i) && index.StateEncrypted(i) &&
                index.StateUnsynchronised(i));
}

// A zero goes in after an FF that is followed by E0, 00 or FF, but not before 41 or after an FF
// that ends the data. The first row grows from 5 to 7 bytes, yet the data length stays 5, the size
// before stuffing.
TEST(TFrameIndexTest, UnsyncAndItsReverse) {
    struct Case {
        const char* name;
        QByteArray plain;
        QByteArray unsynced;
    } cases[] = {
        {"stuffing before E0, 00 and the end", Bytes({0xFF, 0xE0, 0x00, 0xFF, 0x00}),
         Bytes({0xFF, 0x00, 0xE0, 0x00, 0xFF, 0x00, 0x00})},
        {"FF FF", Bytes({0xFF, 0xFF, 0x41}), Bytes({0xFF, 0x00, 0xFF, 0x41})},
        {"nothing to stuff", Bytes({0xFF, 0x41, 0xFF}), Bytes({0xFF, 0x41, 0xFF})},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrameIndex index;
        const int i = AddWithData(index, "TIT2", c.plain);
        ASSERT_EQ(index.UnsyncFrame(i), 0);
        EXPECT_EQ(index.FrameData(i).toHex(' '), c.unsynced.toHex(' '));
        EXPECT_TRUE(index.StateUnsynchronised(i));
        EXPECT_EQ(index.GetUnsyncSourceSize(i), c.plain.size());
        EXPECT_EQ(index.GetDataLength(i), static_cast<uint32_t>(c.plain.size()));
        // The state bit makes a second call return -1 instead of stuffing twice; the reverse step
        // below behaves likewise.
        EXPECT_EQ(index.UnsyncFrame(i), -1);
        ASSERT_EQ(index.DeUnsyncFrame(i), 0);
        EXPECT_EQ(index.FrameData(i).toHex(' '), c.plain.toHex(' '));
        EXPECT_FALSE(index.StateUnsynchronised(i));
        EXPECT_EQ(index.DeUnsyncFrame(i), -1);
    }
}

// The forward step puts no zero between FF and 41, so a zero found there belongs to the data and
// must survive the reverse step.
TEST(TFrameIndexTest, ReverseKeepsAZeroBeforeAnOrdinaryByte) {
    TFrameIndex index;
    const int i = AddWithData(index, "TIT2", Bytes({0xFF, 0x00, 0x41}), 0x02);
    EXPECT_EQ(index.DeUnsyncFrame(i), 0);
    EXPECT_EQ(index.FrameData(i), Bytes({0xFF, 0x00, 0x41}));
}

TEST(TFrameIndexTest, ReverserFedInPiecesMatchesTheWholeBuffer) {
    const QByteArray unsynced = Bytes({0x41, 0xFF, 0x00, 0xE0, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x41, 0xFF, 0x00});
    const QByteArray whole = TFrameIndex::Resynchronise(unsynced);
    // Both ends are included, so one piece is empty in the first and last round. A cut right after
    // FF or FF 00 makes the reverser carry its decision into the next Feed, and Finish settles
    // what is pending at the end.
    for (int cut = 0; cut <= unsynced.size(); ++cut) {
        SCOPED_TRACE(cut);
        UnsyncReverser reverser;
        QByteArray out;
        reverser.Feed(unsynced.constData(), cut, out);
        reverser.Feed(unsynced.constData() + cut, unsynced.size() - cut, out);
        reverser.Finish(out);
        EXPECT_EQ(out.toHex(' '), whole.toHex(' '));
    }
}

TEST(TFrameIndexTest, CompressAndDecompressRoundTripAtEveryLevel) {
    // The explicit length keeps the leading zero byte; 25 bytes repeated 40 times give 1000.
    const QByteArray plain = QByteArray("\x00Sunshine on a rainy day ", 25).repeated(40);
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        TFrameIndex index;
        const int i = AddWithData(index, "TIT2", plain);
        ASSERT_EQ(index.CompressFrame(i, level), 0);
        EXPECT_TRUE(index.StateCompressed(i));
        EXPECT_EQ(index.GetDataLength(i), static_cast<uint32_t>(plain.size()));
        // Level 0 is accepted, but no smaller size is expected of it.
        if (level > 0) {
            EXPECT_LT(index.GetDataSize(i), plain.size());
        }
        EXPECT_EQ(index.CompressFrame(i, level), -1);
        ASSERT_EQ(index.DecompressFrame(i), 0);
        EXPECT_EQ(index.FrameData(i), plain);
        EXPECT_FALSE(index.StateCompressed(i));
        // Compression recorded the plain size; decompression clears it again.
        EXPECT_EQ(index.GetDataLength(i), 0u);
        EXPECT_EQ(index.DecompressFrame(i), -1);
    }
}

// The unsynchronised bit gives 2 and wins over the encrypted bit, which alone gives 1. These
// checks come before the one for compression: none of the frames is compressed, yet
// DecompressFrame does not answer -1.
TEST(TFrameIndexTest, TransformationsRefuseDataInTheWrongState) {
    struct Case {
        const char* name;
        uint8_t state;
        int compress;
        int decompress;
    } cases[] = {
        {"unsynchronised", 0x02, 2, 2},
        {"encrypted", 0x04, 1, 1},
        {"unsynchronised and encrypted", 0x06, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrameIndex index;
        const int i = AddWithData(index, "TIT2", "abc", c.state);
        EXPECT_EQ(index.CompressFrame(i, 2), c.compress);
        EXPECT_EQ(index.DecompressFrame(i), c.decompress);
        EXPECT_EQ(index.FrameData(i), "abc");
        EXPECT_EQ(index.GetStateFlags(i, 2), c.state);
    }
}

// A wrong data length is tolerated when it is too large or absent: the data is inflated and -2
// reports the mismatch. A stated 999 for 1000 bytes acts as a ceiling, so the call fails with 4
// and the packed data stays.
TEST(TFrameIndexTest, DecompressChecksTheDataLength) {
    TFrameIndex packer;
    const int p = AddWithData(packer, "TIT2", QByteArray(1000, 'a'));
    ASSERT_EQ(packer.CompressFrame(p, 3), 0);
    const QByteArray packed = packer.FrameData(p);

    struct Case {
        const char* name;
        uint32_t data_length;
        int result;
        bool inflated;
    } cases[] = {
        {"right", 1000, 0, true},
        {"too large: inflated all the same", 5000, -2, true},
        {"none given: bounded by the tag limit", 0, -2, true},
        {"too small: refused, not grown past it", 999, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrameIndex index;
        const int i = AddWithData(index, "TIT2", packed, 0x08);
        index.SetDataLength(i, c.data_length);
        EXPECT_EQ(index.DecompressFrame(i), c.result);
        EXPECT_EQ(index.FrameData(i), c.inflated ? QByteArray(1000, 'a') : packed);
        EXPECT_EQ(index.StateCompressed(i), !c.inflated);
    }
}

TEST(TFrameIndexTest, BrokenZlibDataLeavesTheFrameAlone) {
    // Garbage, no data at all, and a stream that starts with a zlib header but breaks off after
    // one more byte.
    for (const QByteArray& data : {QByteArray("not zlib at all"), QByteArray(), QByteArray("\x78\x9c\x4b", 3)}) {
        SCOPED_TRACE(data.toHex().constData());
        TFrameIndex index;
        const int i = AddWithData(index, "TIT2", data, 0x08);
        EXPECT_EQ(index.DecompressFrame(i), 4);
        EXPECT_EQ(index.FrameData(i), data);
        EXPECT_TRUE(index.StateCompressed(i));
    }
    TFrameIndex index;
    const int i = AddWithData(index, "TIT2", "abc");
    // The round trip above uses levels 0 to 3; 7 is refused and the data is left as it was.
    EXPECT_EQ(index.CompressFrame(i, 7), 4);
    EXPECT_EQ(index.FrameData(i), "abc");
}

}  // namespace
