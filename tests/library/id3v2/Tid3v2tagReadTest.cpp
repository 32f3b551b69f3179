/*
 * Feeds hand-built tags to Tid3v2tag and checks what loading and the text and comment getters
 * report. A load result is a bit mask: values below 0x100 are warnings that leave the frames
 * usable, higher ones are errors, and a warning found first stays set beneath an error. Loading
 * only splits the tag into frames; a getter later undoes compression or unsynchronisation in the
 * frame it reads, and returns small codes of its own. Most tests are tables in which each row
 * builds one tag and names the expected outcome.
 */
#include "library/id3v2/Tid3v2tag.h"

#include "library/id3v2/TagBytes.h"
#include "support/ScratchDir.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// 32 bytes that do not start with ID3, used as the content after a tag or as a file without one.
const QByteArray kAudio = Hex({0xFF, 0xFB, 0x90, 0x64}).repeated(8);

// Drops the result code: a getter that fails clears the text, so a failure shows up as an empty
// string in the comparison.
QString Text(Tid3v2tag& tag, const char* id) {
    QString text;
    tag.GetTextFrame(id, text);
    return text;
}

// Frames read before the damage are kept: with a bad identifier in the middle, the first title
// counts and the one after it is not reached. A header with version byte FF or a size byte above
// 7F is not taken as a tag at all and gives 0x1000, whereas an unsupported version gives 0x1100.
TEST(Tid3v2tagReadTest, LoadResults) {
    const QByteArray title_v3 = FrameV3("TIT2", TextData(0, "Title"));
    const QByteArray title_v4 = FrameV4("TIT2", TextData(0, "Title"));
    struct Case {
        const char* name;
        QByteArray file;
        // 0x2180 is the bad identifier, 0x2100, joined with the header flag warning, 0x0080. The
        // size 0xFFFFFFF0 would be -16 if read as signed and could slip past a bounds check, so it
        // must end as a frame too large for its tag, 0xFE00.
        uint16_t result;
        int frames;
    } cases[] = {
        {"plain v2.3", Tag(3, 0, title_v3) + kAudio, 0x0000, 1},
        {"plain v2.4", Tag(4, 0, title_v4) + kAudio, 0x0000, 1},
        {"no tag", kAudio, 0x1000, 0},
        {"fewer than 10 bytes", QByteArray("ID3\x03\x00", 5), 0x1000, 0},
        {"version byte FF", TagBytes().Raw("ID3").U8(0xFF).U8(0).U8(0).Synch(0).bytes() + kAudio, 0x1000, 0},
        {"size byte with top bit", TagBytes().Raw("ID3").U8(3).U8(0).U8(0).Hex({0, 0, 0x80, 0}).bytes() + kAudio,
         0x1000, 0},
        {"version 1", Tag(1, 0, title_v3) + kAudio, 0x1100, 0},
        {"version 5", Tag(5, 0, title_v3) + kAudio, 0x1100, 0},
        {"tag larger than the file", TagBytes().Raw("ID3").U8(3).U8(0).U8(0).Synch(5000).bytes() + title_v3,
         0x2000, 0},
        {"non-zero revision", Tag(3, 0, title_v3, 1) + kAudio, 0x0010, 1},
        {"undefined v2.3 header flags", Tag(3, 0x01, title_v3) + kAudio, 0x0080, 1},
        {"undefined v2.4 header flags", Tag(4, 0x08, title_v4) + kAudio, 0x0080, 1},
        {"identifier with a blank", Tag(3, 0, title_v3 + FrameV3("TI 2", "x") + title_v3), 0x2100, 1},
        {"frame size past the tag",
         Tag(3, 0, title_v3 + TagBytes().Raw("TALB").BE32(100).U8(0).U8(0).Raw("x").bytes()) + kAudio, 0xFE00, 1},
        {"v2.3 size read unsigned",
         Tag(3, 0, title_v3 + TagBytes().Raw("TALB").BE32(0xFFFFFFF0).U8(0).U8(0).bytes()), 0xFE00, 1},
        {"v2.4 data length flag on a 2-byte frame", Tag(4, 0, title_v4 + FrameV4("TALB", "ab", 0, 0x01)), 0xFE00, 1},
        {"v2.3 compressed flag on a 3-byte frame", Tag(3, 0, FrameV3("TALB", "abc", 0, 0x80)), 0xFE00, 0},
        {"frame header cut by the tag's end", Tag(3, 0, title_v3 + QByteArray("TAL")), 0xFE00, 1},
        {"zero-sized frame", Tag(3, 0, FrameV3("TIT2", "") + title_v3), 0x0000, 2},
        {"warnings kept under an error", Tag(3, 0x01, title_v3 + FrameV3("T!T2", "x")), 0x2180, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromBuffer(c.file, 0), c.result);
        EXPECT_EQ(tag.Frames.Count(), static_cast<uint32_t>(c.frames));
    }
}

TEST(Tid3v2tagReadTest, FileAndOffsetResults) {
    ScratchDir dir;
    // The tag stands behind 32 bytes of audio, so it is found only when loading starts at offset
    // 32.
    const QString path = dir.write("song.mp3", kAudio + Tag(3, 0, FrameV3("TIT2", TextData(0, "Later"))));
    Tid3v2tag tag;
    EXPECT_EQ(tag.LoadFromFile(dir.file("missing.mp3"), 0), 0x0100);
    // An offset equal to the file size leaves nothing to read and has its own code, distinct from
    // a missing tag.
    EXPECT_EQ(tag.LoadFromFile(path, QFile(path).size()), 0x0800);
    EXPECT_EQ(tag.LoadFromFile(path, 0), 0x1000);
    EXPECT_EQ(tag.LoadFromFile(path, kAudio.size()), 0x0000);
    EXPECT_EQ(Text(tag, "TIT2"), "Later");
    EXPECT_EQ(tag.TagOffset, kAudio.size());
    EXPECT_EQ(tag.TagFileName, path);
    EXPECT_FALSE(tag.FileReadOnly);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // The read-only mark is worked out while loading, so the changed permission needs a second
    // load to show.
    tag.LoadFromFile(path, kAudio.size());
    EXPECT_TRUE(tag.FileReadOnly);
}

// Bytes in memory whose reads fail from a given position on, or whose seeks fail.
class FailingDevice : public QBuffer {
public:
    // The bytes must be set before opening, since QBuffer ignores setData on an open buffer.
    // Unbuffered stops QIODevice from reading ahead, which would make a failure strike earlier
    // than the loader's own reads.
    FailingDevice(const QByteArray& bytes, qint64 readable, bool seek_fails)
        : readable_(readable), seek_fails_(seek_fails) {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A refused seek leaves the position where it was.
    bool seek(qint64 pos) override { return !seek_fails_ && QBuffer::seek(pos); }

protected:
    // A read that crosses the limit is cut short, and the one after it fails. With a limit of 5, a
    // request for 10 bytes yields 5 and the next yields -1.
    qint64 readData(char* data, qint64 max) override {
        if (pos() >= readable_)
            return -1;
        return QBuffer::readData(data, std::min(max, readable_ - pos()));
    }

private:
    qint64 readable_;
    bool seek_fails_;
};

TEST(Tid3v2tagReadTest, DeviceFailures) {
    // 10 header bytes, a 16-byte frame and 40000 zeros put position 20000 well inside the padding.
    // By then the undefined header flag has been noted, hence 0x0380, which is 0x0300 with 0x0080.
    // A failure at byte 5 comes before the flags are read and gives the bare 0x0300.
    const QByteArray file = Tag(3, 0x01, FrameV3("TIT2", TextData(0, "Title")) + QByteArray(40000, '\0')) + kAudio;
    struct Case {
        const char* name;
        qint64 readable;
        bool seek_fails;
        uint16_t result;
    } cases[] = {
        {"read fails in the header", 5, false, 0x0300},
        {"read fails in the padding", 20000, false, 0x0380},
        {"seek fails", file.size(), true, 0x0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingDevice device(file, c.readable, c.seek_fails);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromDevice(device, 0), c.result);
        EXPECT_EQ(tag.ReadResult, c.result);
    }
}

TEST(Tid3v2tagReadTest, RevisionRefusedWhenNotAccepted) {
    Tid3v2tag tag;
    // By default a non-zero revision is just the warning 0x0010; with this switch off the same tag
    // is refused like an unknown version.
    tag.AcceptRevisions = false;
    EXPECT_EQ(tag.LoadFromBuffer(Tag(3, 0, FrameV3("TIT2", TextData(0, "x")), 1) + kAudio, 0), 0x1100);
    EXPECT_EQ(tag.Frames.Count(), 0u);
}

TEST(Tid3v2tagReadTest, ALoadWithoutATagResetsTheHeader) {
    Tid3v2tag tag;
    // The first load leaves version 4, header flags and an error behind, so the loads below have
    // something to clear.
    ASSERT_EQ(tag.LoadFromBuffer(Tag(4, 0x10 | 0x08, FrameV3("T!T2", "")), 0), 0x2180);
    for (const QByteArray& file : {kAudio, QByteArray()}) {
        tag.LoadFromBuffer(file, 0);
        // The stored result goes back to 0 even for audio without a tag, although the call itself
        // returns 0x1000 for that.
        EXPECT_EQ(tag.ReadResult, 0);
        EXPECT_EQ(tag.MajorVersion, 3);
        EXPECT_EQ(tag.HeaderFlags, 0);
        EXPECT_EQ(tag.TagSize, 0u);
    }
}

// The first identifier that starts with a zero byte or reads MP3e ends the frames, and everything
// from there to the end of the tag counts as padding. Three leftover zeros are therefore fine,
// while three leftover letters in the load table are an error.
TEST(Tid3v2tagReadTest, PaddingEndsTheFrames) {
    const QByteArray title = FrameV3("TIT2", TextData(0, "Title"));
    struct Case {
        const char* name;
        QByteArray body;
        // The title frame takes 16 bytes, so the row with a second title behind 10 zeros expects
        // 26; the MP3ext text is 20 bytes and has 20 zeros after it.
        uint32_t padding;
    } cases[] = {
        {"zeros", title + QByteArray(300, '\0'), 300},
        {"fewer zeros than a frame header", title + QByteArray(3, '\0'), 3},
        {"MP3e", title + QByteArray("MP3ext V3.3.19(ansi)") + QByteArray(20, '\0'), 40},
        {"frame after zeros is padding too", title + QByteArray(10, '\0') + title, static_cast<uint32_t>(10 + title.size())},
        {"none", title, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromBuffer(Tag(3, 0, c.body) + kAudio, 0), 0);
        EXPECT_EQ(tag.Frames.Count(), 1u);
        EXPECT_EQ(tag.PaddingSize, c.padding);
    }
}

// In v2.3 the size field leaves out its own four bytes: 6 stands for a 10-byte header, and 10 for
// the 14 bytes of one with a CRC. A recorded padding of 16 with 20 found gives the warning 0x0004,
// but a recorded 0 with 8 found gives none.
TEST(Tid3v2tagReadTest, VersionThreeExtendedHeader) {
    const QByteArray title = FrameV3("TIT2", TextData(0, "Title"));
    struct Case {
        const char* name;
        QByteArray ext;
        int padding_found;
        uint16_t result;
        // Held in the v2.4 layout: the v2.3 CRC bit 0x80 appears as 0x20.
        uint8_t ext_flags;
        uint32_t crc;
    } cases[] = {
        {"padding size as found", TagBytes().BE32(6).U8(0).U8(0).BE32(16), 16, 0x0000, 0, 0},
        {"padding differs", TagBytes().BE32(6).U8(0).U8(0).BE32(16), 20, 0x0004, 0, 0},
        {"CRC", TagBytes().BE32(10).U8(0x80).U8(0).BE32(16).BE32(0xCAFEBABE), 16, 0x0000, 0x20, 0xCAFEBABE},
        {"undefined flags", TagBytes().BE32(6).U8(0x01).U8(0x02).BE32(0), 8, 0x0040, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromBuffer(Tag(3, 0x40, c.ext + title + QByteArray(c.padding_found, '\0')), 0), c.result);
        EXPECT_EQ(Text(tag, "TIT2"), "Title");
        EXPECT_EQ(tag.ExtFlags, c.ext_flags);
        EXPECT_EQ(tag.TagCRC, c.crc);
        // Compared without the four size bytes, as the v2.3 field counts them.
        EXPECT_EQ(tag.ExtHeaderSize, static_cast<uint32_t>(c.ext.size() - 4));
    }
}

// In v2.4 the size is synchsafe and counts itself: 4 size bytes, a count of flag bytes and one
// flag byte make 6. Each flag then adds a length byte and its data, so update, CRC and
// restrictions add 1 + 6 + 2 and give 15.
TEST(Tid3v2tagReadTest, VersionFourExtendedHeader) {
    const QByteArray title = FrameV4("TIT2", TextData(0, "Title"));
    struct Case {
        const char* name;
        QByteArray ext;
        uint16_t result;
        uint8_t ext_flags;
        // The five synchsafe bytes 0F 7F 7F 7F 7F carry 4 + 28 one bits, which is 0xFFFFFFFF.
        uint32_t crc;
        uint8_t restrictions;
        int frames = -1; // -1: one without an error, else none
    } cases[] = {
        {"no flags", TagBytes().Synch(6).U8(1).U8(0x00), 0x0000, 0, 0, 0},
        {"flag set but a frame stands there", QByteArray(), 0xFE00, 0, 0, 0, 1},
        {"update, CRC and restrictions",
         TagBytes().Synch(15).U8(1).U8(0x70).U8(0).U8(5).Hex({0x0F, 0x7F, 0x7F, 0x7F, 0x7F}).U8(1).U8(0x2A),
         0x0000, 0x70, 0xFFFFFFFF, 0x2A},
        {"undefined flag bits", TagBytes().Synch(6).U8(1).U8(0x01), 0x0040, 0, 0, 0},
        {"two flag bytes", TagBytes().Synch(7).U8(2).U8(0x00).U8(0x00), 0x0040, 0, 0, 0},
        {"size below 6", TagBytes().Synch(5).U8(1), 0xFE00, 0, 0, 0},
        {"size past the tag", TagBytes().Synch(500).U8(1).U8(0), 0xFE00, 0, 0, 0},
        {"no flag bytes", TagBytes().Synch(6).U8(0).U8(0), 0xFE00, 0, 0, 0},
        {"CRC shorter than 5", TagBytes().Synch(10).U8(1).U8(0x20).U8(3).Hex({1, 2, 3}), 0xFE00, 0x20, 0, 0},
        {"flag data past the header", TagBytes().Synch(7).U8(1).U8(0x10).U8(4), 0xFE00, 0x10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromBuffer(Tag(4, 0x40, c.ext + title) + kAudio, 0), c.result);
        // The flags are stored before their data is checked, so they stay set even when the CRC is
        // too short or the data runs past the header.
        EXPECT_EQ(tag.ExtFlags, c.ext_flags);
        EXPECT_EQ(tag.TagCRC, c.crc);
        EXPECT_EQ(tag.Restrictions, c.restrictions);
        // Below 0x100 there are just warnings and the title is read. An error in the extended
        // header stops before the frames, except in the row that names its own count, where the
        // frame stands in the header's place.
        EXPECT_EQ(tag.Frames.Count(), c.frames >= 0 ? uint32_t(c.frames) : c.result < 0x100 ? 1u : 0u);
    }
}

// The frames begin right after the tag header although the flag promises an extended header. They
// are still read, so the user sees the texts, but the result stays an error and saving returns
// that same error.
TEST(Tid3v2tagReadTest, VersionThreeWithoutTheExtendedHeaderItsFlagAnnounces) {
    Tid3v2tag tag;
    const QByteArray frames = FrameV3("TIT2", TextData(0, "Title")) + FrameV3("TALB", TextData(0, "Album"));
    EXPECT_EQ(tag.LoadFromBuffer(Tag(3, 0x40, frames) + kAudio, 0), 0xFE00);
    EXPECT_EQ(Text(tag, "TIT2"), "Title");
    EXPECT_EQ(Text(tag, "TALB"), "Album");
    EXPECT_EQ(tag.SaveToFile("="), 0xFE00); // a damaged tag is never written back
}

// v2.2: three-letter identifiers and 24-bit sizes, the frames the library reads
// held under their v2.3 names.
TEST(Tid3v2tagReadTest, VersionTwoTwo) {
    // Fills just the lowest of the three size bytes, so the data has to stay below 256 bytes.
    auto frame = [](const char* id, const QByteArray& data) {
        return TagBytes().Raw(id).U8(0).U8(0).U8(int(data.size())).Raw(data).bytes();
    };
    struct Case {
        const char* name;
        QByteArray file;
        uint16_t result;
        // The picture is dropped without a warning, and the frames read before an error stay in
        // the list.
        QStringList ids;
    } cases[] = {
        {"text frames, a comment, a picture left out",
         Tag(2, 0, frame("TT2", TextData(0, "Title")) + frame("PIC", "picture bytes") +
                       frame("TP1", TextData(1, QByteArray("\xFF\xFE" "A\0", 4))) +
                       frame("COM", TextData(0, QByteArray("eng\0note", 8))) + QByteArray(20, '\0')),
         0x0000, {"TIT2", "TPE1", "COMM"}},
        // The size counts the bytes before unsynchronisation.
        {"unsynchronised", Tag(2, 0x80, TagBytes().Raw("TT2").U8(0).U8(0).U8(4).Hex({0, 0xFF, 0x00, 0xE0, 0x41}).bytes()),
         0x0000, {"TIT2"}},
        {"compressed tag", Tag(2, 0x40, frame("TT2", TextData(0, "Title"))), 0x1100, {}},
        {"garbage id keeps the frames before", Tag(2, 0, frame("TT2", TextData(0, "T")) + frame("t!2", "x")),
         0x2100, {"TIT2"}},
        {"frame past the tag", Tag(2, 0, frame("TT2", TextData(0, "T")) + TagBytes().Raw("TAL").U8(0).U8(1).U8(0).bytes()),
         0xFE00, {"TIT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        EXPECT_EQ(tag.LoadFromBuffer(c.file + kAudio, 0), c.result);
        QStringList ids;
        for (int i = 1; i <= int(tag.Frames.Count()); ++i)
            ids << tag.Frames.GetFrameID(i);
        EXPECT_EQ(ids, c.ids);
        // The tag is presented as v2.3 whatever the outcome, also when a compressed v2.2 tag is
        // refused.
        EXPECT_EQ(tag.MajorVersion, 3);
    }
    Tid3v2tag tag;
    // The loop checked the identifiers; these loads look at the converted content.
    tag.LoadFromBuffer(cases[0].file, 0);
    EXPECT_EQ(Text(tag, "TIT2"), "Title");
    EXPECT_EQ(Text(tag, "TPE1"), "A");
    COMM comment;
    EXPECT_EQ(tag.GetComment(comment, "", "None"), 0);
    EXPECT_EQ(comment.Text, "note");
    tag.LoadFromBuffer(cases[1].file, 0);
    // The stored bytes 00 FF 00 E0 41 lose the stuffed zero and become the four that the size
    // field announces.
    EXPECT_EQ(tag.Frames.FrameData(1), Hex({0, 0xFF, 0xE0, 0x41}));
}

// The values in front of the data come in a different order: v2.4 puts the group before the data
// length, v2.3 puts the length first. The v2.3 bits are translated: 0x80 becomes 0x09, compressed
// plus data length, because such a frame carries its plain size, and 0xA0 adds the group bit to
// give 0x49.
TEST(Tid3v2tagReadTest, FrameFlagsAndTheValuesInFrontOfTheData) {
    const QByteArray plain = TextData(0, "Compressed title");
    const QByteArray packed = Deflated(plain);
    struct Case {
        const char* name;
        int version;
        QByteArray frame;
        uint8_t format;  // v2.4 layout
        // Inflating clears the length, so the compressed rows expect 0; the uncompressed row keeps
        // its 17, one encoding byte and 16 characters.
        uint32_t data_length;  // after the text is read
        uint8_t group;
    } cases[] = {
        {"v2.4 grouped with a data length", 4,
         FrameV4("TIT2", TagBytes().U8(0x07).Synch(static_cast<uint32_t>(plain.size())).Raw(plain), 0, 0x41),
         0x41, static_cast<uint32_t>(plain.size()), 7},
        {"v2.4 grouped, compressed, data length", 4,
         FrameV4("TIT2", TagBytes().U8(0x07).Synch(static_cast<uint32_t>(plain.size())).Raw(packed), 0, 0x49),
         0x49, 0, 7},
        {"v2.3 compressed", 3,
         FrameV3("TIT2", TagBytes().BE32(static_cast<uint32_t>(plain.size())).Raw(packed), 0, 0x80), 0x09, 0, 0},
        {"v2.3 compressed and grouped", 3,
         FrameV3("TIT2", TagBytes().BE32(static_cast<uint32_t>(plain.size())).U8(0x07).Raw(packed), 0, 0xA0),
         0x49, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromBuffer(Tag(c.version, 0, c.frame) + kAudio, 0), 0);
        ASSERT_EQ(tag.Frames.Count(), 1u);
        EXPECT_EQ(tag.Frames.GetFlags(1, 2), c.format);
        // Right after loading, the state equals the flags, since nothing has been unpacked yet.
        EXPECT_EQ(tag.Frames.GetStateFlags(1, 2), c.format);
        EXPECT_EQ(tag.Frames.GetGroupId(1), c.group);
        // The first frame follows the 10-byte tag header directly.
        EXPECT_EQ(tag.Frames.GetOffset(1), 10);
        QString text;
        EXPECT_EQ(tag.GetTextFrame("TIT2", text), 0);
        EXPECT_EQ(text, "Compressed title");
        EXPECT_EQ(tag.Frames.GetDataLength(1), c.data_length);
        // Reading the text unpacked the data and changed its state, but the flags proper must not
        // follow, or a later save would lose the compression.
        EXPECT_EQ(tag.Frames.GetFlags(1, 2), c.format) << "the flags to write stay";
    }
}

TEST(Tid3v2tagReadTest, StatusFlagsMapToTheVersionFourLayout) {
    Tid3v2tag tag;
    ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0, FrameV3("TIT2", TextData(0, "x"), 0xE0, 0)), 0), 0);
    // The three status bits sit one place lower in v2.4: 0xE0 shifted right by one is 0x70.
    EXPECT_EQ(tag.Frames.GetFlags(1, 1), 0x70);
    EXPECT_EQ(tag.Frames.GetStateFlags(1, 1), 0x70);
}

// The same text is stuffed in three ways. In v2.3 the whole tag body is stuffed and the frame size
// counts the 5 plain bytes; in v2.4 the frame's data is stuffed and its size counts the 6 stored
// ones. The last row has the flag in the tag header alone, which must be enough to have the frame
// reversed.
TEST(Tid3v2tagReadTest, Unsynchronisation) {
    const QByteArray title_raw = Hex({0x00, 0x41, 0xFF, 0x00, 0xE0, 0x42});  // "A", FF E0, "B", unsynchronised
    struct Case {
        const char* name;
        QByteArray tag;
    } cases[] = {
        {"whole v2.3 tag", Tag(3, 0x80, FrameV3("TIT2", TagBytes().Hex({0x00, 0x41, 0xFF, 0xE0, 0x42})).replace(
                                           "\xFF\xE0", QByteArray("\xFF\x00\xE0", 3)))},
        {"v2.4 frame", Tag(4, 0, FrameV4("TIT2", title_raw, 0, 0x02))},
        {"v2.4 header flag", Tag(4, 0x80, FrameV4("TIT2", title_raw))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromBuffer(c.tag + kAudio, 0), 0);
        // The literal is split because B is a hexadecimal digit and would be taken into the escape
        // before it.
        EXPECT_EQ(Text(tag, "TIT2"), QString::fromLatin1("A\xFF\xE0" "B"));
    }
}

TEST(Tid3v2tagReadTest, UnsynchronisedTagAcrossTheReadPieces) {
    // A v2.3 tag whose stuffed bytes straddle the 16 KB read pieces.
    QByteArray plain_text = QByteArray("\xFF\xE0", 2).repeated(12000);
    // Each FF E0 pair gains a zero, so the 24000 bytes of PRIV are stored as 36000 and run over
    // more than one piece boundary. The text frames on both sides show whether the reader is still
    // in step.
    QByteArray frame = FrameV3("TPE1", TextData(1, QByteArray("\xFF\xFE", 2) + QByteArray("A\0", 2).repeated(100))) +
                       FrameV3("PRIV", plain_text) + FrameV3("TIT2", TextData(0, "End"));
    Tid3v2tag tag;
    // Stuffing covers the frame headers too, as v2.3 asks. The zeros are added afterwards; the
    // last frame ends in a letter, so none of them can pass for a stuffed byte.
    ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0x80, TFrameIndex::Unsynchronise(frame) + QByteArray(64, '\0')), 0), 0);
    ASSERT_EQ(tag.Frames.Count(), 3u);
    EXPECT_EQ(tag.Frames.FrameData(2), plain_text);
    EXPECT_EQ(Text(tag, "TIT2"), "End");
    EXPECT_EQ(Text(tag, "TPE1"), QString(100, 'A'));
    EXPECT_EQ(tag.PaddingSize, 64u);
}

// Result 8 is malformed text, 5 an unknown encoding and 2 nothing to decode. A text with a control
// character or a broken sequence is refused as a whole and comes back empty. Latin-1 text ending
// in FF is refused too, whereas the same letter at the end of UTF-8 text is accepted.
TEST(Tid3v2tagReadTest, DecodeText) {
    struct Case {
        const char* name;
        // 0 to 3 are the encodings ID3v2.4 defines; 9 is the library's own number for
        // little-endian UTF-16 without a byte order mark.
        int encoding;
        QByteArray bytes;  // from the start offset on
        QString text;
        // Counts the terminator and a byte order mark: Caf, E9 and the zero make 5. An odd last
        // byte of UTF-16 is not counted, so 5 bytes give 4.
        int consumed;
        uint8_t result;
    } cases[] = {
        {"Latin-1 terminated", 0, QByteArray("Caf\xE9\0more", 9), QString::fromLatin1("Caf\xE9"), 5, 0},
        {"Latin-1 to the end", 0, "Abc", "Abc", 3, 0},
        {"Latin-1 control character", 0, "Ab\tc", "", 3, 8},
        {"Latin-1 ending in FF", 0, "Ab\xFF", "", 3, 8},
        {"UTF-16 LE with BOM", 1, Hex({0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00}), "AB", 8, 0},
        {"UTF-16 BE with BOM", 1, Hex({0xFE, 0xFF, 0x00, 0x41, 0x04, 0x16}), QString::fromUtf8("A\xD0\x96"), 6, 0},
        {"UTF-16 without BOM reads little-endian", 1, Hex({0x41, 0x00, 0x42, 0x00}), "AB", 4, 0},
        {"UTF-16 empty text without BOM", 1, Hex({0x00, 0x00, 0xFF, 0xFE, 0x41, 0x00}), "", 2, 0},
        {"UTF-16 surrogate pair", 1, Hex({0xFF, 0xFE, 0x3D, 0xD8, 0xB5, 0xDC}), QString::fromUtf8("\xF0\x9F\x92\xB5"),
         6, 0},
        {"UTF-16 lone surrogate", 1, Hex({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00}), "", 6, 8},
        {"UTF-16 control unit", 1, Hex({0xFF, 0xFE, 0x41, 0x00, 0x09, 0x00}), "", 6, 8},
        {"UTF-16 odd byte at the end", 1, Hex({0xFF, 0xFE, 0x41, 0x00, 0x42}), "A", 4, 0},
        {"UTF-16BE", 2, Hex({0x00, 0x41, 0x00, 0xE9, 0x00, 0x00, 0x00, 0x42}), QString::fromLatin1("A\xE9"), 6, 0},
        {"UTF-16LE without BOM", 9, Hex({0x41, 0x00, 0x16, 0x04}), QString::fromUtf8("A\xD0\x96"), 4, 0},
        {"UTF-8", 3, Hex({0x43, 0xC3, 0xA9}), QString::fromLatin1("C\xE9"), 3, 0},
        {"UTF-8 beyond Latin-1", 3, QByteArray("\xD0\x96\xE2\x82\xAC\0x", 7), QString::fromUtf8("\xD0\x96\xE2\x82\xAC"),
         6, 0},
        {"UTF-8 ending in U+00FF", 3, "A\xC3\xBF", QString::fromLatin1("A\xFF"), 3, 0},
        {"UTF-8 cut short", 3, "A\xC3", "", 2, 8},
        {"UTF-8 lone continuation byte", 3, "A\x80", "", 2, 8},
        {"UTF-8 overlong", 3, "\xC0\x81", "", 1, 8},
        {"unknown encoding", 4, "Abc", "", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two bytes in front show that decoding begins at the offset and that the count is
        // relative to it.
        const TDecodedText d = Tid3v2tag::DecodeText(QByteArray("xx") + c.bytes, 2, static_cast<uint8_t>(c.encoding));
        EXPECT_EQ(d.Text, c.text);
        EXPECT_EQ(d.Result, c.result);
        if (c.result == 0) {
            // The count is checked for successful rows alone; the numbers in the failing rows are
            // not compared.
            EXPECT_EQ(d.Consumed, c.consumed);
        }
    }
    // An offset at the very end of the data leaves nothing to decode.
    EXPECT_EQ(Tid3v2tag::DecodeText("ab", 2, 0).Result, 2);
}

// The search does not treat empty frames alike: a frame without any text bytes ends it with 2,
// while a text that is just a terminator is passed over and the second title is found. TXXX, COMM
// and identifiers of the wrong length give 3 before any frame matters.
TEST(Tid3v2tagReadTest, GetTextFrameResults) {
    // The plain size 5 is the encoding byte plus the four characters.
    const QByteArray packed = TagBytes().BE32(5).Raw(Deflated(TextData(0, "Zip!")));
    struct Case {
        const char* name;
        QByteArray body;
        const char* id;
        QString text;
        uint8_t result;
    } cases[] = {
        {"found", FrameV3("TIT2", TextData(0, "Title")), "TIT2", "Title", 0},
        {"not found", FrameV3("TIT2", TextData(0, "Title")), "TALB", "", 1},
        {"empty data", FrameV3("TIT2", "") + FrameV3("TIT2", TextData(0, "Second")), "TIT2", "", 2},
        {"only the encoding byte", FrameV3("TIT2", TextData(0, "")), "TIT2", "", 2},
        {"first text empty", FrameV3("TIT2", TextData(0, QByteArray(1, '\0'))) + FrameV3("TIT2", TextData(0, "Second")),
         "TIT2", "Second", 0},
        {"TXXX", FrameV3("TXXX", TextData(0, "x")), "TXXX", "", 3},
        {"COMM", FrameV3("COMM", TextData(0, "x")), "COMM", "", 3},
        {"three characters", FrameV3("TIT2", TextData(0, "x")), "TIT", "", 3},
        {"encrypted", FrameV3("TIT2", TagBytes().U8(0x80).Raw(TextData(0, "Secret")), 0, 0x40), "TIT2", "", 9},
        {"bad encoding", FrameV3("TIT2", TextData(7, "x")), "TIT2", "", 5},
        {"malformed", FrameV3("TIT2", TextData(0, "a\x01")), "TIT2", "", 8},
        {"compressed", FrameV3("TIT2", packed, 0, 0x80), "TIT2", "Zip!", 0},
        {"compressed but broken", FrameV3("TIT2", TagBytes().BE32(5).Raw("nonsense"), 0, 0x80), "TIT2", "", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0, c.body) + kAudio, 0), 0);
        // The old value proves that a failing call clears the text.
        QString text = "stale";
        EXPECT_EQ(tag.GetTextFrame(c.id, text), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST(Tid3v2tagReadTest, GetCommentFindsByDescriptionAndLanguage) {
    // Encoding, three language letters, a terminated description, then the text. The French
    // description is just a byte order mark and a terminator, so it decodes to an empty one and is
    // a candidate for an empty description.
    const QByteArray body =
        FrameV3("COMM", TagBytes().U8(0).Raw("deu").Raw(QByteArray("Notes\0", 6)).Raw("Notizen")) +
        FrameV3("COMM", TagBytes().U8(1).Raw("fra").Hex({0xFF, 0xFE, 0x00, 0x00}).Hex({0xFF, 0xFE, 0xE9, 0x00, 0x74, 0x00})) +
        FrameV3("COMM", TagBytes().U8(0).Raw("eng").U8(0).Raw("English"));
    struct Case {
        const char* name;
        const char* description;
        // Both None and an empty string accept any language. The first comment that fits wins, so
        // an empty description without a language finds the French comment before the English one.
        const char* language;
        uint8_t result;
        QString text;
        const char* found_language;
        uint8_t encoding;
    } cases[] = {
        {"empty description, any language", "", "None", 0, QString::fromLatin1("\xE9t"), "fra", 1},
        {"empty description in English", "", "eng", 0, "English", "eng", 0},
        {"by description", "Notes", "", 0, "Notizen", "deu", 0},
        {"language must match", "Notes", "eng", 1, "", "", 0},
        {"no such description", "Lyrics", "None", 1, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0, body) + kAudio, 0), 0);
        COMM comment;
        comment.Text = "stale";
        EXPECT_EQ(tag.GetComment(comment, c.description, c.language), c.result);
        EXPECT_EQ(comment.Text, c.text);
        // On a miss the language and the encoding are reset as well as the text.
        EXPECT_EQ(comment.Language, c.found_language);
        EXPECT_EQ(comment.Encoding, c.encoding);
    }
}

// A comment that cannot be read ends the search with its own code. The good comment behind it
// would match, but is not returned.
TEST(Tid3v2tagReadTest, GetCommentStopsAtABrokenComment) {
    struct Case {
        const char* name;
        QByteArray data;
        // 2 means that data or description is absent, 5 an unknown encoding, and 8 malformed text,
        // as for text frames.
        uint8_t result;
    } cases[] = {
        {"empty", "", 2},
        {"no description", TagBytes().U8(0).Raw("eng"), 2},
        {"bad encoding", TagBytes().U8(6).Raw("eng").U8(0).Raw("x"), 5},
        {"malformed description", TagBytes().U8(0).Raw("eng").Raw("\x05"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tid3v2tag tag;
        // The load itself succeeds, because the content of a frame is not examined until a getter
        // asks for it.
        ASSERT_EQ(tag.LoadFromBuffer(Tag(3, 0, FrameV3("COMM", c.data) +
                                               FrameV3("COMM", TagBytes().U8(0).Raw("eng").U8(0).Raw("ok"))) +
                                         kAudio,
                                     0),
                  0);
        COMM comment;
        EXPECT_EQ(tag.GetComment(comment, "", "None"), c.result);
    }
}

}  // namespace
