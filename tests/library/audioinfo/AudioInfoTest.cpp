/*
 * Tests how TAudioInfo reads an MPEG stream or file: where the first frame lies, whether the
 * stream is VBR, whether an ID3v1 tag ends it and how long it plays. Small helpers build the
 * streams by laying frame headers, Xing headers and tag blocks over zeros, and tables pair each
 * stream with the values it must give. Table cases go from an in-memory buffer through
 * ReadFromStream to ExpectInfo. The later tests cover the stream position, the reuse of one object
 * and reading by path.
 */
#include "library/audioinfo/AudioInfo.h"

#include "library/audioinfo/AudioFileError.h"
#include "MpegFixtures.h"
#include "library/id3v1/ID3v2Builder.h"
#include "platform/Clock.h"
#include "support/ScratchDir.h"

#include <QFileInfo>
#include <QBuffer>
#include <gtest/gtest.h>
#include <limits>

using namespace fixtures;

namespace {

// The distance to the second header comes from the parser itself, so Frames works with headers of
// differing lengths. A free-format header has length 0, so its second copy lands on the first.
int FrameLengthOf(const QByteArray& header) {
    TMpegFrameHdr h;
    h.Parse(reinterpret_cast<const uint8_t*>(header.constData()), 4);
    return h.FrameLength;
}

// size bytes of zeros with a frame header at offset and, unless told otherwise,
// a second one right behind the first frame.
QByteArray Frames(qsizetype size, qsizetype offset, const QByteArray& header = Mpeg1Layer3Header(),
                  bool second = true) {
    QByteArray data(size, '\0');
    Put(data, offset, header);
    if (second)
        Put(data, offset + FrameLengthOf(header), header);
    // Put grows the data when a header reaches past the end, so it is cut back here. With size 420
    // the second header starts at 417 and would need 421 bytes, so only three of its four bytes
    // stay.
    data.resize(size);
    return data;
}

// Overwrites the last 128 bytes instead of appending, so the size stays and the audio gets
// shorter: 4,000,128 bytes leave 4,000,000 of audio. The data must hold at least 128 bytes.
QByteArray WithTag(QByteArray data) {
    Put(data, data.size() - 128, EmptyTagBlock());
    return data;
}

// The place counts from the start of data, not from the first frame: with the first frame at 300,
// the Xing header goes to 336.
QByteArray WithXing(QByteArray data, qsizetype at, const QByteArray& xing) {
    Put(data, at, xing);
    return data;
}

// An offset of -1 means no header was found; valid being false with an offset of 0 or more means
// one was found but not accepted. The duration is in milliseconds.
struct Expected {
    bool valid;
    int offset;
    bool vbr;
    bool has_tag;
    int duration;
};

void ExpectInfo(const TAudioInfo& info, const Expected& e) {
    EXPECT_EQ(info.FrameHeader.Valid, e.valid);
    EXPECT_EQ(info.FirstFrameOffset, e.offset);
    EXPECT_EQ(info.IsVBR, e.vbr);
    EXPECT_EQ(info.ID3v1Tag.HasTag, e.has_tag);
    EXPECT_EQ(info.Duration, e.duration);
}

TEST(AudioInfo, ReadsStreams) {
    struct Case {
        const char* name;
        QByteArray data;
        Expected expected;
    };
    const QByteArray mono1 = Mpeg1Layer3Header(3);
    const QByteArray stereo2 = FrameHeader(2, 1, 8, 0);
    const QByteArray mono2 = FrameHeader(2, 1, 8, 0, false, 3);
    // 0xFFFFFFFF frames play longer than an int of milliseconds can hold, so the duration must
    // stop at this value instead of wrapping.
    const int kMax = std::numeric_limits<int32_t>::max();
    // Without a frame count, milliseconds are audio bytes * 8 / 128: 1608 bytes give 100.5,
    // rounded to the even 100, and 1624 give 101.5, hence 102. With one they are frames * samples
    // / sample rate: 1000 * 1152 / 44100 s is 26122 ms, as is 1000 * 576 / 22050 s for MPEG-2. A
    // Xing header follows the side information, at 4 + 32 for MPEG-1 stereo, 4 + 17 for MPEG-1
    // mono and MPEG-2 stereo, and 4 + 9 for MPEG-2 mono. VBRI sits at 36 in both versions.
    const Case cases[] = {
        {"CBR with tag", WithTag(Frames(4'000'128, 0)), {true, 0, false, true, 250000}},
        {"CBR without tag", Frames(4'000'000, 0), {true, 0, false, false, 250000}},
        {"CBR half rounds down to even", Frames(1608, 0), {true, 0, false, false, 100}},
        {"CBR half rounds up to even", Frames(1624, 0), {true, 0, false, false, 102}},
        {"header across two windows", Frames(126 + 1600, 126), {true, 126, false, false, 100}},
        {"header in a late window", Frames(5000 + 1600, 5000), {true, 5000, false, false, 100}},
        {"no header within the scan limit", Frames(20000, 11000), {false, -1, false, false, 0}},
        {"Xing MPEG-1 stereo", WithXing(Frames(5000, 0), 36, XingHeader(1000)), {true, 0, true, false, 26122}},
        {"Xing MPEG-1 mono", WithXing(Frames(5000, 0, mono1), 21, XingHeader(1000)), {true, 0, true, false, 26122}},
        {"Xing MPEG-2 stereo", WithXing(Frames(5000, 0, stereo2), 21, XingHeader(1000)), {true, 0, true, false, 26122}},
        {"Xing MPEG-2 mono", WithXing(Frames(5000, 0, mono2), 13, XingHeader(1000)), {true, 0, true, false, 26122}},
        {"Xing behind a later first frame", WithXing(Frames(5000, 300), 336, XingHeader(1000)), {true, 300, true, false, 26122}},
        {"Xing at the stereo place of a mono file", WithXing(Frames(1600, 0, mono1), 36, XingHeader(1000)), {true, 0, false, false, 100}},
        {"Xing without a frame count", WithXing(Frames(5000, 0), 36, XingHeader(1000, false)), {true, 0, true, false, 0}},
        {"Xing with an absurd frame count", WithXing(Frames(5000, 0), 36, XingHeader(0xFFFFFFFF)), {true, 0, true, false, kMax}},
        {"Info header: the exact frame count of a CBR file", WithXing(Frames(1608, 0), 36, "Info" + XingHeader(1000).mid(4)), {true, 0, false, false, 26122}},
        {"Info header without a frame count", WithXing(Frames(1608, 0), 36, "Info" + XingHeader(1000, false).mid(4)), {true, 0, false, false, 100}},
        {"VBRI header", WithXing(Frames(5000, 0), 36, "VBRI" + QByteArray(10, '\x01') + XingHeader(1000).mid(8)), {true, 0, true, false, 26122}},
        {"VBRI header of MPEG-2", WithXing(Frames(5000, 0, stereo2), 36, "VBRI" + QByteArray(10, '\0') + XingHeader(1000).mid(8)), {true, 0, true, false, 26122}},
        {"free format", Frames(5000, 10, FrameHeader(3, 1, 0, 0)), {false, 10, false, false, 0}},
        {"second header missing", Frames(5000, 0, Mpeg1Layer3Header(), false), {false, 0, false, false, 0}},
        {"second header past the end", Frames(420, 0), {true, 0, false, false, 26}},
        {"tag without a valid frame", WithTag(QByteArray(1000, 'x')), {false, -1, false, true, 0}},
        {"tag inside the first frame is not seen", WithTag(Frames(300, 0)), {true, 0, false, false, 19}},
        {"empty", QByteArray(), {false, -1, false, false, 0}},
        {"three bytes", QByteArray::fromHex("fffb90"), {false, -1, false, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TAudioInfo info;
        info.ReadFromStream(buffer, buffer.size());
        ExpectInfo(info, c.expected);
    }
}

// An ID3v2 tag in front of the audio: its UTF-16 texts begin FF FE, which would
// pass for an MPEG-1 Layer I header.
TEST(AudioInfo, SearchesBehindAnID3v2Tag) {
    // Encoding byte 1, the byte order mark, then little-endian text. The explicit lengths keep the
    // zero bytes, at which a plain C string would end.
    const QByteArray utf16 = QByteArray("\x01\xFF\xFE", 3) + QByteArray("T\0i\0t\0l\0e\0", 10);
    const QByteArray tag = ID3v2Builder().Frame("TIT2", utf16).Frame("APIC", QByteArray(3000, char(0xFF))).Build(500);
    const int t = int(tag.size());
    const QByteArray vbr = WithXing(Frames(5000, 0), 36, XingHeader(1000));
    // The footer repeats the ten header bytes with "3DI" in place of "ID3", and flag 0x10
    // announces it. The tag's size field does not count it, so the audio starts ten bytes later,
    // at t + 10.
    QByteArray v4_footer = tag;
    v4_footer[3] = 4;
    v4_footer[5] = 0x10;
    v4_footer += "3DI" + tag.mid(3, 7);
    struct Case {
        const char* name;
        QByteArray data;
        Expected expected;
    };
    // Offsets count from the start of the stream, tag included, but durations leave the tag out.
    // The last case lays only a tag's ten-byte header over the audio: no frame follows the claimed
    // tag, so the search starts over and finds the one at 20, and (5000 - 20) * 8 / 128 gives 311.
    const Case cases[] = {
        {"VBR audio behind a UTF-16 tag", tag + vbr, {true, t, true, false, 26122}},
        {"CBR audio behind the tag", WithTag(tag + Frames(1608 + 128, 0)), {true, t, false, true, 100}},
        {"a v2.4 footer belongs to the tag", v4_footer + vbr, {true, t + 10, true, false, 26122}},
        {"the scan limit counts from the tag's end", tag + QByteArray(9000, '\0') + vbr, {true, t + 9000, true, false, 26122}},
        {"nothing behind the tag: searched from the start", Frames(5000, 20, Mpeg1Layer3Header()).replace(0, 10, tag.left(10)),
         {true, 20, false, false, 311}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        TAudioInfo info;
        info.ReadFromStream(buffer, buffer.size());
        ExpectInfo(info, c.expected);
    }
}

TEST(AudioInfo, ExaminesOnlyTheGivenRangeFromThePosition) {
    // 100 bytes of something else, then the range, then bytes behind it.
    QByteArray range = WithTag(Frames(1608 + 128, 0));
    QByteArray data = QByteArray(100, char(0xFF)) + range + QByteArray("TAG and more behind the range");
    QBuffer buffer;
    buffer.setData(data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(100));
    TAudioInfo info;
    info.ReadFromStream(buffer, range.size());
    // The offset is 0, not 100, because it counts from the position where reading began.
    ExpectInfo(info, {true, 0, false, true, 100});

    // A count past the stream's end is cut to what is there.
    ASSERT_TRUE(buffer.seek(100));
    // The 29 bytes behind the range now count too. The tag block then starts 157 bytes before the
    // end, so the last 128 bytes no longer begin with "TAG".
    info.ReadFromStream(buffer, 1'000'000);
    EXPECT_FALSE(info.ID3v1Tag.HasTag);
}

TEST(AudioInfo, EachReadStartsAfresh) {
    TAudioInfo info;
    QBuffer vbr;
    vbr.setData(WithXing(Frames(5000, 0), 36, XingHeader(1000)));
    ASSERT_TRUE(vbr.open(QIODevice::ReadOnly));
    info.ReadFromStream(vbr, vbr.size());
    // Makes sure there is something to reset; otherwise the second read would prove nothing.
    ASSERT_TRUE(info.IsVBR);

    QBuffer junk;
    junk.setData(QByteArray(500, 'j'));
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    info.ReadFromStream(junk, junk.size());
    ExpectInfo(info, {false, -1, false, false, 0});
}

TEST(AudioInfo, ReadsFilesAndReportsFailures) {
    ScratchDir dir;
    const QString path = dir.write("cbr.mp3", WithTag(Frames(4'000'128, 0)));
    TAudioInfo info;
    EXPECT_EQ(info.FileSize, -1);
    info.ReadFromFile(path);
    ExpectInfo(info, {true, 0, false, true, 250000});
    EXPECT_EQ(info.FileSize, 4'000'128);
    EXPECT_EQ(quint32(info.FileAge), PackFileDateTime(QFileInfo(path).lastModified()));

    // A blank name does not throw. It only resets the object, so the size of the file before must
    // be gone.
    info.ReadFromFile("  ");
    EXPECT_EQ(info.FileSize, -1);
    EXPECT_FALSE(info.FrameHeader.Valid);

    // A missing file throws, unlike a blank name, and must leave no frame offset behind.
    EXPECT_THROW(info.ReadFromFile(dir.file("missing.mp3")), AudioFileError);
    EXPECT_EQ(info.FirstFrameOffset, -1);
}

} // namespace
