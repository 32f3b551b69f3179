/*
 * Checks how a loaded ID3v2 tag is edited and written back, mostly by comparing exact bytes and
 * result codes. The tests build a tag from byte helpers, put audio-like bytes behind it, load it
 * into a Tid3v2tag, change frames or padding settings, and save, usually with "=", which targets
 * the file of the last load. The result is then read both as raw bytes and through a second
 * Tid3v2tag, so that an error shared by memory and disk still shows. Load must come before save,
 * because the save relies on the file name, offset and load result that the object remembers.
 * Tables of cases create a new tag object per row, so no state passes from one row to the next.
 */
#include "library/id3v2/Tid3v2tag.h"

#include "library/id3v2/TagBytes.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Audio-like bytes with false syncs, so a shifted or cut copy shows.
QByteArray Audio(int size) {
    // The sequence starts FF E1 E2 E3 E4 E5 E6 FF E8. Every byte is 0xE0 or above, so each 0xFF
    // that has a successor forms a false sync, and neither zero padding nor ASCII tag text can be
    // mistaken for audio.
    QByteArray out;
    for (int k = 0; out.size() < size; ++k)
        out.append(k % 7 == 0 ? '\xFF' : static_cast<char>(0xE0 + k % 31));
    return out;
}

// Returns only the text and drops the result code of GetTextFrame, so callers can compare it
// directly in an expectation.
QString Text(Tid3v2tag& tag, const char* id) {
    QString text;
    tag.GetTextFrame(id, text);
    return text;
}

bool HasFalseSync(const QByteArray& bytes) {
    // The test k + 1 < size keeps the pair inside the array and makes empty or one-byte input
    // return false. A lone 0xFF at the very end is not reported. The casts matter because char may
    // be signed, and 0xFF would then compare as -1.
    for (qsizetype k = 0; k + 1 < bytes.size(); ++k)
        if (static_cast<uint8_t>(bytes[k]) == 0xFF && static_cast<uint8_t>(bytes[k + 1]) >= 0xE0)
            return true;
    return false;
}

const QString kTitle = QStringLiteral("Title");
// These letters lie outside Latin-1, so a v2.3 tag has to store them as UTF-16. The byte order
// mark FF FE is itself a false sync, which gives unsynchronisation something to do in a text frame
// too.
const QString kCyrillic = QString::fromUtf8("\xD0\x9D\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9");

// A tag of the given version whose frames carry unsynchronisation and/or
// compression as that version stores them; PRIV holds bytes that need stuffing.
QByteArray SampleTag(int version, bool unsync, bool compressed) {
    // After the owner and its terminator come three situations for stuffing: FF before E0, FF
    // before 00, and FF as the last byte of the frame.
    const QByteArray priv = TagBytes().Raw("owner").U8(0).Hex({0xFF, 0xE0, 0xFF, 0x00, 0xFF});
    const QByteArray datas[] = {TextData(0, "Old title"), TextData(0, "Artist"), priv,
                                TagBytes().U8(0).Raw("eng").U8(0).Raw("Old comment")};
    const char* ids[] = {"TIT2", "TPE1", "PRIV", "COMM"};
    QByteArray body;
    for (int k = 0; k < 4; ++k) {
        const QByteArray& plain = datas[k];
        if (version == 3) {
            // In v2.3 a compressed frame has format flag 0x80 and starts with the plain size as an
            // ordinary big-endian number, followed by the zlib data.
            body += compressed ? FrameV3(ids[k], TagBytes().BE32(uint32_t(plain.size())).Raw(Deflated(plain)), 0, 0x80)
                               : FrameV3(ids[k], plain);
        } else {
            // In v2.4 compression comes first and unsynchronisation second, so a reader must undo
            // them in the opposite order. The length put in front afterwards is the plain size,
            // and it is not stuffed.
            QByteArray stored = compressed ? Deflated(plain) : plain;
            if (unsync)
                stored = TFrameIndex::Unsynchronise(stored);
            // 0x09 joins compression (0x08) with the data length indicator (0x01), and 0x02 marks
            // unsynchronisation. A frame with both ends up with 0x0B.
            const int format = (compressed ? 0x09 : 0) | (unsync ? 0x02 : 0);
            body += compressed ? FrameV4(ids[k], TagBytes().Synch(uint32_t(plain.size())).Raw(stored), 0, format)
                               : FrameV4(ids[k], stored, 0, format);
        }
    }
    // The padding goes in before the v2.3 step below, because that version applies
    // unsynchronisation to the whole body rather than frame by frame.
    body += QByteArray(100, '\0');
    if (version == 3 && unsync)
        body = TFrameIndex::Unsynchronise(body);
    // Only v2.3 gets the header flag 0x80 here. The v2.4 sample leaves it clear and marks its
    // frames instead.
    return Tag(version, version == 3 && unsync ? 0x80 : 0, body);
}

TEST(Tid3v2tagSaveTest, RoundTrips) {
    const QByteArray audio = Audio(5000);
    for (int version : {3, 4}) {
        for (bool unsync : {false, true}) {
            for (bool compressed : {false, true}) {
                SCOPED_TRACE(testing::Message() << "v2." << version << (unsync ? " unsync" : "")
                                                << (compressed ? " compressed" : ""));
                ScratchDir dir;
                const QString path = dir.write("song.mp3", SampleTag(version, unsync, compressed) + audio);
                Tid3v2tag tag;
                ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
                EXPECT_EQ(Text(tag, "TIT2"), "Old title");
                EXPECT_EQ(tag.SetTextFrame("TIT2", kTitle), 0);
                EXPECT_EQ(tag.SetTextFrame("TALB", kCyrillic), 0);
                COMM comment{0, "eng", "", QString::fromLatin1("Caf\xE9 \xFF!")};
                // The "None" language filter lets the empty description alone pick the frame, so
                // the existing comment is replaced. That is why five frames, not six, are expected
                // below: the four originals plus TALB.
                EXPECT_EQ(tag.SetComment(comment, "", "None"), 0);
                // Result codes up to 255 still mean that the file was written, for example 0x0008
                // when flags were dropped. The refusals tested below start at 0x0100.
                ASSERT_LE(tag.SaveToFile("="), 255);

                const QByteArray file = dir.read("song.mp3");
                // With the default padding settings the whole file, not just the tag, is rounded
                // up to a multiple of 4096.
                EXPECT_EQ(file.size() % 4096, 0);
                EXPECT_TRUE(file.endsWith(audio));
                Tid3v2tag again;
                ASSERT_EQ(again.LoadFromFile(path, 0), 0);
                EXPECT_EQ(again.MajorVersion, version);
                EXPECT_EQ(again.Unsynchronisation(), unsync);
                EXPECT_EQ(Text(again, "TIT2"), kTitle);
                EXPECT_EQ(Text(again, "TPE1"), "Artist");
                EXPECT_EQ(Text(again, "TALB"), kCyrillic);
                COMM read_back;
                EXPECT_EQ(again.GetComment(read_back, "", "eng"), 0);
                EXPECT_EQ(read_back.Text, comment.Text);
                ASSERT_EQ(again.Frames.Count(), 5u);
                // Frames are numbered from 1. The loop stops at 4 because TALB was added by the
                // test and never had the storage form of the sample. TIT2 and COMM were rewritten
                // and must still keep theirs.
                for (int i = 1; i <= 4; ++i) {
                    SCOPED_TRACE(again.Frames.GetFrameID(i).toStdString());
                    EXPECT_EQ(again.Frames.IsCompressed(i), compressed);
                    // The frame flag is expected only in v2.4. In v2.3 unsynchronisation belongs
                    // to the tag as a whole, so its frames never report it.
                    EXPECT_EQ(again.Frames.IsUnsynchronised(i), version == 4 && unsync);
                }
                EXPECT_EQ(again.Frames.GetFrameID(3), "PRIV");
                // Stuffing was applied to the compressed bytes, so it must be removed before
                // decompressing; the zlib data would be corrupt otherwise.
                if (again.Frames.IsUnsynchronised(3))
                    again.Frames.DeUnsyncFrame(3);
                if (again.Frames.IsCompressed(3))
                    again.Frames.DecompressFrame(3);
                EXPECT_EQ(again.Frames.FrameData(3).toHex(' '),
                          TagBytes().Raw("owner").U8(0).Hex({0xFF, 0xE0, 0xFF, 0x00, 0xFF}).bytes().toHex(' '));
                if (unsync) {
                    // TagSize leaves out the 10-byte header, so 10 is added to cover the whole
                    // tag. The audio is excluded because it holds false syncs on purpose.
                    const int tag_end = 10 + static_cast<int>(again.TagSize);
                    EXPECT_FALSE(HasFalseSync(file.left(tag_end)));
                }
            }
        }
    }
}

TEST(Tid3v2tagSaveTest, TagIntoAFileWithoutOne) {
    ScratchDir dir;
    const QByteArray audio = Audio(1000);
    const QString path = dir.write("song.mp3", audio);
    Tid3v2tag tag;
    // 0x1000 reports that no tag was found. The object stays usable after it: the file name is
    // remembered, and a new tag is written as v2.3.
    ASSERT_EQ(tag.LoadFromFile(path, 0), 0x1000);
    // 10 header bytes, a 10-byte frame header and 80 bytes of data: 100 bytes.
    ASSERT_EQ(tag.SetTextFrame("TIT2", QString(79, 'x')), 0);
    ASSERT_EQ(tag.SaveToFile("="), 0);
    const QByteArray file = dir.read("song.mp3");
    ASSERT_EQ(file.size(), 4096);
    // 1000 audio bytes and 100 tag bytes are rounded up to 4096, which leaves 2996 bytes of
    // padding. The tag then takes 3096 bytes, and its size field holds 3086 because the header
    // does not count itself.
    EXPECT_EQ(file.left(10).toHex(), TagBytes().Raw("ID3").U8(3).U8(0).U8(0).Synch(3086).bytes().toHex());
    EXPECT_EQ(file.mid(10, 10), TagBytes().Raw("TIT2").BE32(80).U8(0).U8(0).bytes());
    EXPECT_EQ(file.mid(100, 2996), QByteArray(2996, '\0'));
    EXPECT_EQ(file.mid(3096), audio);
    EXPECT_EQ(tag.PaddingSize, 2996u);
}

TEST(Tid3v2tagSaveTest, SetTextFrame) {
    struct Case {
        const char* name;
        int version;
        const char* id;
        QString text;
        uint8_t result;
        // After a refusal the data column still holds the old text, so these rows also prove that
        // a rejected call changes nothing. The row ending in U+00FF would fit Latin-1, yet UTF-8
        // is expected: C3 BF avoids a frame that ends in the byte FF.
        QByteArray data;  // of the TIT2 frame afterwards
    } cases[] = {
        {"Latin-1", 3, "TIT2", "abc", 0, Hex({0x00, 'a', 'b', 'c'})},
        {"beyond Latin-1 in v2.3: UTF-16", 3, "TIT2", QString::fromUtf8("\xD0\x96"), 0, Hex({0x01, 0xFF, 0xFE, 0x16, 0x04})},
        {"beyond Latin-1 in v2.4: UTF-8", 4, "TIT2", QString::fromUtf8("\xD0\x96"), 0, Hex({0x03, 0xD0, 0x96})},
        {"ending in U+00FF", 4, "TIT2", QString::fromLatin1("a\xFF"), 0, Hex({0x03, 'a', 0xC3, 0xBF})},
        {"empty text", 3, "TIT2", "", 2, TextData(0, "old")},
        {"TXXX", 3, "TXXX", "abc", 3, TextData(0, "old")},
        {"not a text frame", 3, "COMM", "abc", 3, TextData(0, "old")},
        {"lower case", 3, "tit2", "abc", 3, TextData(0, "old")},
        {"three characters", 3, "TIT", "abc", 3, TextData(0, "old")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        // The frame builder is chosen through a function pointer, where default arguments do not
        // apply, so both flag bytes are passed explicitly.
        ASSERT_EQ(tag.LoadFromBuffer(Tag(c.version, 0, (c.version == 3 ? FrameV3 : FrameV4)(
                                                           "TIT2", TextData(0, "old"), 0, 0)) +
                                         Audio(10),
                                     0),
                  0);
        EXPECT_EQ(tag.SetTextFrame(c.id, c.text), c.result);
        ASSERT_EQ(tag.Frames.Count(), 1u);
        EXPECT_EQ(tag.Frames.FrameData(1).toHex(' '), c.data.toHex(' '));
    }
}

TEST(Tid3v2tagSaveTest, SetComment) {
    // The explicit length 6 keeps the zero that ends the description; a plain C string would lose
    // it. The German comment comes first and has a description, so a search for an empty
    // description must pass over it.
    const QByteArray body = FrameV3("COMM", TagBytes().U8(0).Raw("deu").Raw(QByteArray("Notes\0", 6)).Raw("Notizen")) +
                            FrameV3("COMM", TagBytes().U8(0).Raw("eng").U8(0).Raw("Old"));
    struct Case {
        const char* name;
        COMM record;
        const char* description;
        const char* language;
        uint8_t result;
        int frames;
        // The description and language beside the record select the frame to change, while the
        // record holds what is written. In the first row "None" accepts the "eng" frame, which
        // then takes the record's "ENG". Deleting returns 255 when a frame was removed but 0 when
        // none matched, and codes 6 and 7 leave both frames untouched.
        QByteArray last;  // data of the last frame afterwards
    } cases[] = {
        {"changes the match", {0, "ENG", "", "New"}, "", "None", 0, 2, TagBytes().U8(0).Raw("ENG").U8(0).Raw("New")},
        {"empty text deletes", {0, "ENG", "", ""}, "", "None", 255, 1,
         TagBytes().U8(0).Raw("deu").Raw(QByteArray("Notes\0", 6)).Raw("Notizen")},
        {"adds when none matches", {0, "eng", "Lyrics", "La la"}, "Lyrics", "eng", 0, 3,
         TagBytes().U8(0).Raw("eng").Raw(QByteArray("Lyrics\0", 7)).Raw("La la")},
        {"nothing to delete", {0, "eng", "Lyrics", ""}, "Lyrics", "eng", 0, 2,
         TagBytes().U8(0).Raw("eng").U8(0).Raw("Old")},
        {"UTF-16 with its own terminator", {1, "eng", "", "Hi"}, "", "eng", 0, 2,
         TagBytes().U8(1).Raw("eng").Hex({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'H', 0, 'i', 0})},
        {"Latin-1 asked, UTF-16 needed", {0, "eng", "", QString::fromUtf8("\xD0\x96")}, "", "eng", 0, 2,
         TagBytes().U8(1).Raw("eng").Hex({0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 0x16, 0x04})},
        {"encoding above 3", {4, "eng", "", "x"}, "", "None", 6, 2, TagBytes().U8(0).Raw("eng").U8(0).Raw("Old")},
        {"control character in the language", {0, "e\x01g", "", "x"}, "", "None", 7, 2,
         TagBytes().U8(0).Raw("eng").U8(0).Raw("Old")},
        {"language too short", {0, "en", "", "x"}, "", "None", 7, 2, TagBytes().U8(0).Raw("eng").U8(0).Raw("Old")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0, body) + Audio(10), 0), 0);
        EXPECT_EQ(tag.SetComment(c.record, c.description, c.language), c.result);
        ASSERT_EQ(tag.Frames.Count(), static_cast<uint32_t>(c.frames));
        // Frame numbers start at 1, so the expected count is also the number of the last frame.
        EXPECT_EQ(tag.Frames.FrameData(c.frames).toHex(' '), c.last.toHex(' '));
    }
}

TEST(Tid3v2tagSaveTest, RefusedSavesLeaveTheFileAlone) {
    const QByteArray title = FrameV3("TIT2", TextData(0, "Title"));
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(Tid3v2tag&)> change;
        int version;
        int64_t offset;
        int revision;
        // Rows that are not about version, offset or revision pass 255, -1 and 255 for them. In
        // the grouping row SetFlags uses the v2.4 bit layout, where 0x40 means grouping, although
        // 0x40 in a stored v2.3 frame means encryption. In the v2.4 row 0x05 is encryption (0x04)
        // plus data length (0x01).
        uint16_t result;
    } cases[] = {
        {"the load found a bad identifier", Tag(3, 0, title + FrameV3("T T2", "x")), nullptr, 255, -1, 255, 0xFE00},
        {"the load found a frame past the tag",
         Tag(3, 0, title + TagBytes().Raw("TALB").BE32(99).U8(0).U8(0).bytes()), nullptr, 255, -1, 255, 0xFE00},
        {"all frames empty", Tag(3, 0, FrameV3("TIT2", "") + FrameV3("TPE1", "")), nullptr, 255, -1, 255, 0xFD00},
        {"no frames", Audio(100), nullptr, 255, -1, 255, 0xFD00},
        {"version 2", Tag(3, 0, title), nullptr, 2, -1, 255, 0x1100},
        {"unsupported version loaded", Tag(5, 0, title), [](Tid3v2tag& t) { t.SetTextFrame("TIT2", "x"); }, 255, -1,
         255, 0x1100},
        {"revision 1", Tag(3, 0, title), nullptr, 255, -1, 1, 0x1200},
        {"offset past the end", Tag(3, 0, title), nullptr, 255, 5000, 255, 0x0800},
        {"encryption cannot be kept",
         Tag(3, 0, FrameV3("TIT2", TagBytes().U8(1).Raw(TextData(0, "Secret")), 0, 0x40)),
         [](Tid3v2tag& t) { t.SetTextFrame("TIT2", "Plain"); }, 255, -1, 255, 0xC000},
        {"grouping cannot be kept", Tag(3, 0, title),
         [](Tid3v2tag& t) { t.Frames.SetFlags(1, 2, 0x40); }, 255, -1, 255, 0xC100},
        {"v2.4 data length of an encrypted frame",
         Tag(4, 0, FrameV4("TIT2", TagBytes().U8(1).Synch(0).Raw("secret"), 0, 0x05)), nullptr, 255, -1, 255, 0xC200},
        {"new tag too large", Tag(3, 0, title),
         [](Tid3v2tag& t) {
             // Mode 0 takes PaddingSize as given. 268435456 is 2^28, one more than the four 7-bit
             // bytes of the size field can express, so the padding alone makes the tag too large.
             t.PaddingMode = 0;
             t.PaddingSize = 268435456;
         },
         255, -1, 255, 0x2200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QByteArray original = c.file + Audio(300);
        const QString path = dir.write("song.mp3", original);
        Tid3v2tag tag;
        // The load result is not asserted, because several rows need a load that fails. The save
        // must remember that failure and refuse.
        tag.LoadFromFile(path, 0);
        if (c.change)
            c.change(tag);
        EXPECT_EQ(tag.SaveToFile("=", c.version, c.offset, c.revision), c.result);
        // The comparison covers the whole file, so a refusal that comes after a partial write
        // would also fail.
        EXPECT_EQ(dir.read("song.mp3"), original);
    }
}

TEST(Tid3v2tagSaveTest, FileResults) {
    ScratchDir dir;
    const QByteArray original = Tag(3, 0, FrameV3("TIT2", TextData(0, "Title"))) + Audio(300);
    Tid3v2tag tag;
    EXPECT_EQ(tag.LoadFromBuffer(original, 0), 0);
    // Saving to a named file needs that file to exist already; it is not created. The tag came
    // from a buffer here, so the name is passed explicitly.
    EXPECT_EQ(tag.SaveToFile(dir.file("missing.mp3")), 0x0100);
    const QString hidden = dir.write(".hidden.mp3", original);
    EXPECT_EQ(tag.SaveToFile(hidden), 0x0200);
    const QString read_only = dir.write("read-only.mp3", original);
    QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(tag.SaveToFile(read_only), 0x0200);
    EXPECT_EQ(dir.read("read-only.mp3"), original);
    // A failed load names its file, so "=" never writes into the one loaded before.
    const QString other = dir.write("other.mp3", original);
    ASSERT_EQ(tag.LoadFromFile(other, 0), 0);
    EXPECT_EQ(tag.LoadFromFile(dir.file("gone.mp3"), 0), 0x0100);
    EXPECT_EQ(tag.SaveToFile("="), 0x0100);
    EXPECT_EQ(dir.read("other.mp3"), original);
}

TEST(Tid3v2tagSaveTest, DroppingUnsupportedFlags) {
    struct Case {
        const char* name;
        QByteArray tag;
        std::function<void(Tid3v2tag&)> change;
        // For the encrypted v2.4 frame only the data length bit goes: 0x05 becomes 0x04 and the
        // frame stays encrypted. Its text is therefore not compared below.
        uint8_t format_after;  // of the frame as read back
    } cases[] = {
        {"encryption", Tag(3, 0, FrameV3("TIT2", TagBytes().U8(1).Raw(TextData(0, "Secret")), 0, 0x40)),
         [](Tid3v2tag& t) { t.SetTextFrame("TIT2", "Plain"); }, 0x00},
        {"grouping", Tag(3, 0, FrameV3("TIT2", TextData(0, "Plain"))), [](Tid3v2tag& t) { t.Frames.SetFlags(1, 2, 0x40); },
         0x00},
        {"data length of an encrypted frame", Tag(4, 0, FrameV4("TIT2", TagBytes().U8(1).Synch(0).Raw("secret"), 0, 0x05)),
         nullptr, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.write("song.mp3", c.tag + Audio(300));
        Tid3v2tag tag;
        tag.DropUnsupported = true;
        ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
        if (c.change)
            c.change(tag);
        // The conditions are those that end in 0xC000, 0xC100 and 0xC200 when DropUnsupported is
        // off. With it on, the save goes through and reports the loss as 0x0008.
        EXPECT_EQ(tag.SaveToFile("="), 0x0008);
        Tid3v2tag again;
        ASSERT_EQ(again.LoadFromFile(path, 0), 0);
        EXPECT_EQ(again.Frames.GetFlags(1, 2), c.format_after);
        if (c.format_after == 0) {
            EXPECT_EQ(Text(again, "TIT2"), "Plain");
        }
    }
}

TEST(Tid3v2tagSaveTest, PaddingRules) {
    // A file whose tag has 1000 bytes of room, 30 of them frames.
    const QByteArray frames = FrameV3("TIT2", TextData(0, QByteArray(19, 'a')));
    const QByteArray old_tag = Tag(3, 0, frames + QByteArray(990 - frames.size(), '\0'));
    const QByteArray audio = Audio(5000);
    struct Case {
        const char* name;
        uint8_t mode;
        uint32_t unit;
        uint32_t limit;
        uint32_t padding_size;  // before the save
        // Header, frames and audio take 10 + 30 + 5000 = 5040 bytes. Rounding to 4096 gives 8192,
        // which needs 3152 bytes of padding. In mode 1 a limit of 100 rules that out, and the tag
        // fills its old 1000 bytes, so the file stays at 6000. Mode 2 ignores the limit, and with
        // a unit of 512 it reaches 5120.
        int64_t file_size;
    } cases[] = {
        {"round the file up", 1, 4096, 4096, 0, 8192},
        {"fill the old room", 1, 4096, 100, 0, 6000},
        {"always round up", 2, 4096, 100, 0, 8192},
        {"round to another unit", 2, 512, 4096, 0, 5120},
        {"keep the padding size", 0, 4096, 4096, 7, 10 + 30 + 7 + 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.write("song.mp3", old_tag + audio);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
        tag.PaddingMode = c.mode;
        tag.PaddingUnit = c.unit;
        tag.PaddingLimit = c.limit;
        // PaddingSize is an input only in mode 0. In the other modes the save computes it, and the
        // last expectation reads it back: 8192 - 5000 - 40 = 3152.
        if (c.mode == 0)
            tag.PaddingSize = c.padding_size;
        ASSERT_EQ(tag.SaveToFile("="), 0);
        const QByteArray file = dir.read("song.mp3");
        EXPECT_EQ(file.size(), c.file_size);
        EXPECT_TRUE(file.endsWith(audio));
        EXPECT_EQ(tag.PaddingSize, static_cast<uint32_t>(c.file_size - 5000 - 40));
    }
}

TEST(Tid3v2tagSaveTest, MovingTheAudio) {
    const QByteArray prefix = Audio(77);
    const QByteArray audio = Audio(40000);
    struct Case {
        const char* name;
        int old_room;  // bytes of padding in the old tag
        QString title;
    } cases[] = {
        {"grows", 0, QString(6000, 'g')},
        {"shrinks", 9000, "short"},
        {"keeps its room", 858, "same"},  // 77 + 40000 + a 883-byte tag: 10 units of 4096
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QByteArray old_tag = Tag(3, 0, FrameV3("TIT2", TextData(0, "Title")) + QByteArray(c.old_room, '\0'));
        const QString path = dir.write("song.mp3", prefix + old_tag + audio);
        const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
        {
            // setFileTime needs an open file, and the block closes it again before the tag code
            // opens the same path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
        }
        Tid3v2tag tag;
        // The tag starts 77 bytes into the file. The save gets no offset, so it has to reuse this
        // one and leave the prefix untouched.
        ASSERT_EQ(tag.LoadFromFile(path, prefix.size()), 0);
        tag.SetTextFrame("TIT2", c.title);
        ASSERT_EQ(tag.SaveToFile("="), 0);
        const QByteArray file = dir.read("song.mp3");
        EXPECT_TRUE(file.startsWith(prefix + "ID3"));
        EXPECT_TRUE(file.endsWith(audio));
        EXPECT_EQ(file.size() % 4096, 0);
        // The old time must survive the save, although writing normally moves it to the present.
        EXPECT_EQ(QFileInfo(path).lastModified(), past);
        Tid3v2tag again;
        ASSERT_EQ(again.LoadFromFile(path, prefix.size()), 0);
        EXPECT_EQ(Text(again, "TIT2"), c.title);
        // Prefix, header, tag body and audio add up to the file size exactly, so no stale bytes
        // remain between the new tag and the audio.
        EXPECT_EQ(prefix.size() + 10 + again.TagSize + audio.size(), file.size());
    }
}

TEST(Tid3v2tagSaveTest, TheRewrittenFileKeepsItsPermissionsAndLinks) {
    ScratchDir dir;
    const QByteArray audio = Audio(3000);
    const QString target = dir.write("real.mp3", Tag(3, 0, FrameV3("TIT2", TextData(0, "Title"))) + audio);
    // This is mode 0640. A replacement file created with the common 0644 would fail the check
    // below.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, permissions));
    const QString link = dir.file("link.mp3");
    ASSERT_TRUE(QFile::link(target, link));
    Tid3v2tag tag;
    ASSERT_EQ(tag.LoadFromFile(link, 0), 0);
    // The new text is far larger than the old tag, so the audio has to move and the file cannot
    // simply be patched in place.
    tag.SetTextFrame("TIT2", QString(5000, 'l'));
    ASSERT_EQ(tag.SaveToFile("="), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The mask leaves out Qt's user bits (0x0700), which describe the current user and are
    // reported in addition to the owner's.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7077, permissions);  // owner, group, others
    EXPECT_TRUE(dir.read("real.mp3").endsWith(audio));
    EXPECT_GT(dir.read("real.mp3").size(), 5000);
}

TEST(Tid3v2tagSaveTest, VersionFourGroupedCompressedFrameLayout) {
    ScratchDir dir;
    const QByteArray plain = TextData(0, "Grouped and packed");
    const QString path = dir.write(
        "song.mp3",
        Tag(4, 0, FrameV4("TIT2", TagBytes().U8(0x33).Synch(uint32_t(plain.size())).Raw(Deflated(plain)), 0, 0x49)) +
            Audio(100));
    Tid3v2tag tag;
    ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
    EXPECT_EQ(Text(tag, "TIT2"), "Grouped and packed");
    tag.SetTextFrame("TIT2", "New text");
    ASSERT_EQ(tag.SaveToFile("="), 0);
    const QByteArray file = dir.read("song.mp3");
    const QByteArray frame_header = file.mid(10, 10);
    EXPECT_EQ(frame_header.left(4), "TIT2");
    EXPECT_EQ(frame_header.right(2), Hex({0x00, 0x49}));
    EXPECT_EQ(file.at(20), '\x33') << "group byte first";
    // The length is that of the plain data: one encoding byte and the eight characters of "New
    // text" make 9, whatever the compressed size is.
    EXPECT_EQ(file.mid(21, 4), TagBytes().Synch(9).bytes()) << "then the data length";
    Tid3v2tag again;
    ASSERT_EQ(again.LoadFromFile(path, 0), 0);
    EXPECT_EQ(Text(again, "TIT2"), "New text");
}

TEST(Tid3v2tagSaveTest, CrcInTheExtendedHeader) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        ScratchDir dir;
        const QByteArray frame = (version == 3 ? FrameV3 : FrameV4)("TIT2", TextData(0, "Checked"), 0, 0);
        const QString path = dir.write("song.mp3", Tag(version, 0, frame) + Audio(100));
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
        tag.SetCRCPresent(true);
        ASSERT_EQ(tag.SaveToFile("="), 0);
        const QByteArray file = dir.read("song.mp3");
        // The v2.3 extended header has 4 size, 2 flag, 4 padding size and 4 CRC bytes. The v2.4
        // one has 4 size bytes, a flag count, the flags, a length byte and 5 CRC bytes.
        const int ext_size = version == 3 ? 14 : 12;
        const QByteArray frames = file.mid(10 + ext_size, frame.size());
        // In v2.3 the CRC covers the frames alone, while in v2.4 it includes the padding, so the
        // range runs to the end of the tag.
        const QByteArray covered = version == 3 ? frames : file.mid(10 + ext_size, 10 + tag.TagSize - 10 - ext_size);
        EXPECT_EQ(tag.TagCRC, ZlibCrc32(0, covered));
        Tid3v2tag again;
        ASSERT_EQ(again.LoadFromFile(path, 0), 0);
        EXPECT_TRUE(again.CRCPresent());
        EXPECT_EQ(again.TagCRC, tag.TagCRC);
        EXPECT_EQ(Text(again, "TIT2"), "Checked");
    }
}

TEST(Tid3v2tagSaveTest, AnOldFooterIsPartOfTheOldTag) {
    ScratchDir dir;
    const QByteArray body = FrameV4("TIT2", TextData(0, "Footed"));
    // The size repeats that of the header and does not include the 10 footer bytes. A save that
    // trusted the size field alone would leave the footer in front of the audio.
    const QByteArray footer = TagBytes().Raw("3DI").U8(4).U8(0).U8(0x10).Synch(uint32_t(body.size()));
    const QByteArray audio = Audio(3000);
    const QString path = dir.write("song.mp3", Tag(4, 0x10, body) + footer + audio);
    Tid3v2tag tag;
    ASSERT_EQ(tag.LoadFromFile(path, 0), 0);
    tag.SetTextFrame("TIT2", "No foot");
    ASSERT_EQ(tag.SaveToFile("="), 0);
    const QByteArray file = dir.read("song.mp3");
    EXPECT_EQ(file.at(5), '\0') << "no footer is written, so its flag is cleared";
    // The tag needs 10 + 18 bytes and the audio 3000, which rounds up to one unit of 4096.
    EXPECT_EQ(file.size(), 4096);
    EXPECT_TRUE(file.endsWith(audio));
    EXPECT_FALSE(file.contains("3DI"));
}

}  // namespace
