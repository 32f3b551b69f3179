/*
 * Tests ReadFileInfo, which fills a TMyMpegInfo with the tag texts, audio values and file facts of
 * one path, and SameFileInfo, which compares two such records. Helpers build MP3 and WAV files
 * together with the tags that may surround the audio, and each file is written to a scratch
 * directory of a FileScene, whose event log and drive table the tests also use. One test reads the
 * same files directly and through FileInfoAhead and demands equal results. Another encodes real
 * audio with lame and is skipped where that is not installed.
 */
#include "library/audioinfo/ReadFileInfo.h"

#include "library/audioinfo/FileInfoAhead.h"

#include "MpegFixtures.h"
#include "library/EventLog.h"
#include "library/QtPrinters.h"
#include "library/id3v1/ID3v1Fixtures.h"
#include "library/id3v1/ID3v2Builder.h"
#include "library/id3v1/FileScene.h"
#include "support/FakeDriveTable.h"
#include "platform/Clock.h"
#include "platform/ShellLink.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Expected in the log only when an MPEG file could be read but held no usable audio, not when the
// file is missing.
const char kMpegError[] = "Error occurred reading MPx header, or invalid MPx header";

using Scene = FileScene;

// MPEG-1 Layer III frames at 128 kbit/s, 44100 Hz: size bytes of audio.
QByteArray Cbr(qsizetype size) {
    QByteArray data(size, '\0');
    Put(data, 0, Mpeg1Layer3Header());
    Put(data, kMpeg1Layer3FrameLength, Mpeg1Layer3Header());
    // Put grows the data when size is below 421, the end of the second header, so the length is
    // set again.
    data.resize(size);
    return data;
}

// The place 36 fits only the MPEG-1 stereo header that Cbr writes: 4 header bytes and 32 of side
// information.
QByteArray Vbr(qsizetype size, const QByteArray& xing) {
    QByteArray data = Cbr(size);
    Put(data, 36, xing);
    return data;
}

// A cover picture whose bytes hold what passes for frame headers.
QByteArray Picture(qsizetype size) {
    // The start of an APIC frame: encoding byte, MIME type with its zero, picture type 3 for the
    // front cover, and an empty description.
    QByteArray frame("\0image/jpeg\0\x03\0", 14);
    QByteArray jpeg("\xFF\xD8\xFF\xE0");
    // FF FB 90 is a valid 128 kbit/s header for a 417-byte frame. As 417 is 59 * 7 + 4, the place
    // right behind that frame holds 12 34 56 and no second header, so a search that checks the
    // next frame rejects it.
    while (jpeg.size() < size)
        jpeg += QByteArray("\xFF\xFB\x90\x64\x12\x34\x56", 7);
    jpeg.resize(size);
    return frame + jpeg;
}

// An APE tag, header and footer around one item of value_size bytes.
QByteArray ApeTag(qsizetype value_size) {
    // An item is its value size, its flags, a key ended by a zero, and the value. The 18 includes
    // that zero.
    const QByteArray item = Le32(uint32_t(value_size)) + Le32(0) + QByteArray("Cover Art (Front)\0", 18) +
                            QByteArray(value_size, '\xFF');
    // Header and footer are 32 bytes each and differ only in their flags. The size field counts
    // the items and the footer but not the header, hence item.size() + 32.
    const auto frame = [&](uint32_t flags) {
        return "APETAGEX" + Le32(2000) + Le32(uint32_t(item.size() + 32)) + Le32(1) + Le32(flags) + QByteArray(8, '\0');
    };
    // The top bit says that the tag has a header; 0x20000000 marks this block as being the header.
    return frame(0xA0000000) + item + frame(0x80000000);
}

// A Lyrics3 v2 tag with one lyrics field of text_size bytes.
QByteArray Lyrics3Tag(qsizetype text_size) {
    // The field length has five digits, so text_size must stay below 100,000. The six-digit size
    // at the end covers the body from LYRICSBEGIN on, but neither itself nor the closing
    // LYRICS200.
    const QByteArray body = "LYRICSBEGIN" + QByteArray("LYR") +
                            QByteArray::number(text_size).rightJustified(5, '0') + QByteArray(text_size, 'l');
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray Wav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_bytes) {
    return WavHeader(channels, rate, bits, data_bytes) + QByteArray(data_bytes, '\0');
}

// Drops the separators a locale puts into numbers, so a size text can be compared with a plain
// byte count.
QString Digits(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

TEST(ReadFileInfo, ReadsAudioValuesByFileKind) {
    struct Case {
        const char* name;
        const char* file_name;
        QByteArray file;
        bool result;
        const char *play_time, *bit_rate, *vbr, *sample_rate, *channel_mode, *file_type;
        int tag_kind;
        const char* title;
        bool logged;
    };
    const QByteArray v1 = ID3v1Block({"Song", "Artist", "Album", "2001", "", 0, 0, 7, 17});
    const QByteArray cover = ID3v2Builder().Text("TIT2", "Cover").Frame("APIC", Picture(200'000)).Build(512);
    // 380,000 bytes of audio in 26,122 ms: 116 kbit/s, whatever the tags around them.
    const QByteArray vbr = Vbr(380'000, XingHeader(1000));
    // The VBR bit rate is audio bytes * 8 / milliseconds: 418,000 bytes over 26,122 ms give 128,
    // and 380,000 give 116. Counting 29,000 bytes of trailing tags would give 125, so 116 shows
    // they are left out. A WAV needs a known rate and length to pass: 1,764,000 bytes at 176,400 a
    // second are ten seconds and are accepted, 9.9 seconds are not. The 11025 Hz file also lasts
    // ten seconds, so there the sample rate is what fails.
    const Case cases[] = {
        {"CBR with ID3v1", "a.mp3", Cbr(4'000'000) + v1, true, "250000", "128", "CBR", "44100", "Stereo", "MPEG", 1, "Song", false},
        {"VBR: bit rate averaged over the file", "a.mp3", Vbr(418'000, XingHeader(1000)), true, "26122", "128", "VBR", "44100", "Stereo", "MPEG", 0, "", false},
        {"VBR behind a cover: the audio's bit rate", "a.mp3", cover + vbr, true, "26122", "116", "VBR", "44100", "Stereo", "MPEG", 2, "Cover", false},
        {"VBR before Lyrics3, APE and ID3v1 tags", "a.mp3", vbr + Lyrics3Tag(9000) + ApeTag(20'000) + v1, true, "26122", "116", "VBR", "44100", "Stereo", "MPEG", 1, "Song", false},
        {"VBR before APE and Lyrics3 tags", "a.mp3", vbr + ApeTag(20'000) + Lyrics3Tag(9000), true, "26122", "116", "VBR", "44100", "Stereo", "MPEG", 0, "", false},
        {"VBR before a tag claiming more than the file holds", "a.mp3", vbr + "999999LYRICS200" + ApeTag(10).right(32).replace(12, 4, Le32(0xFFFFFFFF)), true, "26122", "116", "VBR", "44100", "Stereo", "MPEG", 0, "", false},
        {"VBR without a frame count keeps the frame's bit rate", "a.mp3", Vbr(5000, XingHeader(0, false)), true, "0", "128", "VBR", "44100", "Stereo", "MPEG", 0, "", false},
        {"MPEG without an extension", "noext", Cbr(1600), true, "100", "128", "CBR", "44100", "Stereo", "MPEG", 0, "", false},
        {"not MPEG audio", "bad.mp3", QByteArray(5000, 'x'), false, "0", "0", "", "0", "???", "", 0, "", true},
        {"WAV stereo", "a.wav", Wav(2, 44100, 16, 1'764'000), true, "10000", "1411", "", "44100", "Stereo", "WAVE", 0, "", false},
        {"WAV mono", "a.WAV", Wav(1, 22050, 8, 220'500), true, "10000", "176", "", "22050", "Mono", "WAVE", 0, "", false},
        {"WAV of 9.9 seconds", "short.wav", Wav(2, 44100, 16, 1'746'360), false, "0", "0", "", "0", "???", "", 0, "", false},
        {"WAV at 11025 Hz", "low.wav", Wav(1, 11025, 16, 220'500), false, "0", "0", "", "0", "???", "", 0, "", false},
        {"WAV claiming more than the file holds", "cut.wav", WavHeader(2, 44100, 16, 1'764'000) + QByteArray(1000, '\0'), false, "0", "0", "", "0", "???", "", 0, "", false},
        {"another kind", "a.ogg", QByteArray("OggS") + QByteArray(5000, '\0'), false, "0", "0", "", "0", "???", "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so files of the same name and log lines of earlier cases do
        // not mix.
        Scene scene;
        const QString path = scene.dir.write(c.file_name, c.file);
        TMyMpegInfo info;
        info.VbrMode = "VBR"; // left from another file
        info.Title = "stale";
        EXPECT_EQ(ReadFileInfo(path, info), c.result);
        EXPECT_EQ(info.PlayTime, c.play_time);
        EXPECT_EQ(info.BitRate, c.bit_rate);
        EXPECT_EQ(info.VbrMode, c.vbr);
        EXPECT_EQ(info.SampleRate, c.sample_rate);
        EXPECT_EQ(info.ChannelMode, c.channel_mode);
        EXPECT_EQ(info.FileType, c.file_type);
        EXPECT_EQ(info.TagKind, c.tag_kind);
        EXPECT_EQ(info.Title, c.title);
        EXPECT_FALSE(info.IsLink);
        EXPECT_EQ(info.RealPath, path);
        // The size is that of the whole file, tags included, unlike the byte count behind the bit
        // rate.
        EXPECT_EQ(Digits(info.SizeText), QString::number(c.file.size()));
        EXPECT_FALSE(info.DateText.isEmpty());
        EXPECT_EQ(scene.Log().contains(kMpegError), c.logged);
    }
}

// Joins the fields into one text, so a single comparison covers them and a failure shows them side
// by side. A field added to TMyMpegInfo is compared only once it is listed here.
QString Described(const TMyMpegInfo& i) {
    return QStringList{i.AlbumArtist, i.Artist,   i.Album,      i.Title,    i.TrackNo,  i.Comment,
                       i.Genre,       i.Year,     i.PlayTime,   i.BitRate,  i.VbrMode,  i.SampleRate,
                       i.ChannelMode, i.RealPath, i.SizeText,   i.DateText, i.TimeText, i.FileType,
                       QString::number(i.TagRead), QString::number(i.HasID3v1), QString::number(i.TagKind),
                       QString::number(i.IsLink)}
        .join(" | ");
}

// A file read ahead on another thread gives the values, the answer and the event-log
// lines of one read here: every kind of file, more files than are read ahead at a
// time, a tag larger than the head window, a file gone, files asked out of order.
TEST(ReadFileInfo, ReadingAheadGivesWhatReadingHereGives) {
    Scene scene;
    // The log lines' time stays put between the two reads.
    FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    SetCurrentClock(&clock);
    // Takes the fake clock out again however the test ends. It is declared after the clock and
    // therefore destroyed before it, so the current clock never points to a dead object.
    struct RestoreClock {
        ~RestoreClock() { SetCurrentClock(nullptr); }
    } restore;
    const QByteArray v1 = ID3v1Block({"Song", "Artist", "Album", "2001", "", 0, 0, 7, 17});
    const QByteArray v2 = ID3v2Builder().Text("TIT2", "Two").Text("TPE1", "Band").Text("TRCK", "3/9").Build(64);
    const QByteArray big_tag = ID3v2Builder().Text("TIT2", "Big").Comment(QString(100000, 'c')).Build();
    const QList<std::pair<const char*, QByteArray>> kinds = {
        {"mp3", Cbr(1600) + v1},
        {"mp3", v2 + Cbr(3000) + v1},
        {"mp3", big_tag + Cbr(1600)},
        {"mp3", Vbr(418'000, XingHeader(1000))},
        {"mp3", QByteArray(5000, 'x')},
        {"wav", Wav(2, 44100, 16, 1'764'000)},
        {"wav", Wav(2, 44100, 16, 1000)},
        {"ogg", QByteArray("OggS") + QByteArray(500, '\0')},
    };
    QStringList paths;
    // Twice the depth plus one round of the kinds, so the files cannot all be read ahead at once
    // and each kind comes up at least once.
    for (qsizetype i = 0; i < 2 * FileInfoAhead::kDepth + kinds.size(); ++i) {
        const auto& [extension, bytes] = kinds[i % kinds.size()];
        const QString name = QString("f%1.%2").arg(i, 3, 10, QChar('0')).arg(extension);
        // The tenth path is never written, so both ways of reading meet a missing file in the
        // middle of the list.
        paths.append(i == 9 ? scene.dir.file("gone.mp3") : scene.dir.write(name, bytes));
    }
    struct Read {
        bool result;
        QString values, log;
    };
    // Notes the length of the log first and returns only what this read added, so the two runs can
    // be compared line for line although they share one log.
    const auto read = [&](const QString& path, FileInfoAhead* ahead) {
        const qsizetype logged = scene.Log().size();
        TMyMpegInfo info;
        const bool result = ReadFileInfo(path, info, ahead);
        return Read{result, Described(info), scene.Log().mid(logged)};
    };
    // These direct reads are the reference for the reads below. They pass no FileInfoAhead.
    QList<Read> here;
    for (const QString& path : paths)
        here.append(read(path, nullptr));
    // Index 4 is the file of 5000 'x' bytes. This makes sure the comparison of logs covers a read
    // that does log something.
    EXPECT_TRUE(here[4].log.contains(kMpegError));

    {
        FileInfoAhead ahead(paths, AudioInfoReader().ScanLimit);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            const Read got = read(paths[i], &ahead);
            EXPECT_EQ(got.result, here[i].result);
            EXPECT_EQ(got.values, here[i].values);
            EXPECT_EQ(got.log, here[i].log);
        }
    }
    {
        // The fifth first: the four before it are dropped and read here when asked for.
        FileInfoAhead ahead(paths.mid(0, 8), AudioInfoReader().ScanLimit);
        // Asking for 7 before 6 skips ahead a second time, by one file.
        for (const qsizetype i : {4, 0, 1, 5, 7, 6}) {
            SCOPED_TRACE(i);
            const Read got = read(paths[i], &ahead);
            EXPECT_EQ(got.values, here[i].values);
            EXPECT_EQ(got.log, here[i].log);
        }
    }
    // A drive that went offline after the file was read ahead.
    FileInfoAhead ahead(paths.mid(0, 1), AudioInfoReader().ScanLimit);
    // The file was handed over for reading while the drive was ready, yet the answer must follow
    // the drive's state at the time of the call. This comes last because the scene's drive stays
    // offline.
    scene.drives.SetReady(scene.dir.path(), false);
    EXPECT_FALSE(read(paths[0], &ahead).result);
}

TEST(ReadFileInfo, NormalisesTrackNumbers) {
    struct Case {
        const char* name;
        QByteArray tag_front, tag_back;
        const char* expected;
    };
    // Each tag also has a title, so it is not empty even where the track counts as none.
    auto v2 = [](const char* track) { return ID3v2Builder().Text("TIT2", "T").Text("TRCK", track).Build(); };
    // A single digit is padded to two. 512 is 2 * 256 + 0, so its low byte is empty and the high
    // byte gives track 2. A blank is 32 as a number, yet three of them must not become track 32.
    const Case cases[] = {
        {"7", v2("7"), {}, "07"},
        {"512 is track 2 in the high byte", v2("512"), {}, "02"},
        {"100 is none", v2("100"), {}, ""},
        {"0 is none", v2("0"), {}, ""},
        {"three blanks in ID3v1", {}, ID3v1Block({"T", "", "", "", "", ' ', ' ', ' ', 1}), ""},
        {"ID3v1.1 track 12", {}, ID3v1Block({"T", "", "", "", "", 0, 0, 12, 1}), "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        TMyMpegInfo info;
        // Each case fills only one of the two tags, and the other adds no bytes to the file.
        ASSERT_TRUE(ReadFileInfo(scene.dir.write("t.mp3", c.tag_front + Cbr(1600) + c.tag_back), info));
        EXPECT_TRUE(info.TagRead);
        EXPECT_EQ(info.TrackNo, c.expected);
    }
}

TEST(ReadFileInfo, FollowsShortcuts) {
    Scene scene;
    const QString target = scene.dir.write("Music/a.mp3", Cbr(1600) + ID3v1Block({"Song", "", "", "", "", 0, 0, 3, 1}));
    const QString link_path = scene.dir.file("Links/a.mp3.lnk");
    // The shortcut goes into a folder of its own, which must exist before the link is saved there.
    QDir().mkpath(scene.dir.file("Links"));
    ShellLink link;
    link.SetTarget(link_path, target);
    link.Save(link_path);

    TMyMpegInfo info;
    ASSERT_TRUE(ReadFileInfo(link_path, info));
    // Audio values, tag and size all come from the target: 1600 + 128 bytes is the size of the
    // MP3, not of the shortcut.
    EXPECT_TRUE(info.IsLink);
    EXPECT_EQ(info.RealPath, target);
    EXPECT_EQ(info.PlayTime, "100");
    EXPECT_EQ(info.Title, "Song");
    EXPECT_EQ(Digits(info.SizeText), QString::number(1600 + 128));
}

TEST(ReadFileInfo, UnreachableFileKeepsTheFileFacts) {
    Scene scene;
    TMyMpegInfo info;
    info.SizeText = "kept size";
    info.DateText = "kept date";
    info.Title = "stale";
    // On failure the tag texts are cleared, but size and date keep what the caller had put there.
    // RealPath is still set to the path asked for.
    EXPECT_FALSE(ReadFileInfo(scene.dir.file("missing.mp3"), info));
    EXPECT_EQ(info.SizeText, "kept size");
    EXPECT_EQ(info.DateText, "kept date");
    EXPECT_EQ(info.Title, "");
    EXPECT_EQ(info.RealPath, scene.dir.file("missing.mp3"));
    EXPECT_FALSE(scene.Log().contains(kMpegError));

    // A drive that went offline is unreachable too.
    const QString path = scene.dir.write("a.mp3", Cbr(1600));
    // The file itself is still on disk; only the drive table says that its drive is not ready, and
    // that alone must make the read fail.
    scene.drives.SetReady(scene.dir.path(), false);
    EXPECT_FALSE(ReadFileInfo(path, info));
}

TEST(ReadFileInfo, DateAndTimeOfTheFile) {
    Scene scene;
    const QString path = scene.dir.write("a.mp3", Cbr(1600));
    const QDateTime stamp(QDate(2004, 5, 6), QTime(7, 8, 10));
    QFile file(path);
    // Setting the time needs an open file. Append leaves the frames in place, where opening for
    // writing alone would empty the file.
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    TMyMpegInfo info;
    ASSERT_TRUE(ReadFileInfo(path, info));
    EXPECT_EQ(info.DateText, QLocale().toString(stamp.date(), QLocale::ShortFormat));
    // Only minutes and seconds are looked for, as the form of the hour depends on the locale.
    EXPECT_TRUE(info.TimeText.contains("08") && info.TimeText.contains("10")) << info.TimeText.toStdString();
}

// Encodes with Debian's lame; empty when it fails.
QString Encode(const Scene& scene, const QStringList& options) {
    // Three seconds of silence, mono.
    const QString wav = scene.dir.write("in.wav", Wav(1, 44100, 16, 3 * 88200));
    const QString encoded = scene.dir.file("encoded.mp3");
    QProcess lame;
    lame.start(QStandardPaths::findExecutable("lame"), QStringList{"--quiet"} + options + QStringList{wav, encoded});
    // A start that fails, a run past 60 seconds and a non-zero exit code all end in the empty
    // string, which the caller must check.
    if (!lame.waitForFinished(60000) || lame.exitCode() != 0)
        return {};
    return encoded;
}

TEST(ReadFileInfo, LargeTagsInFrontOfEncodedAudio) {
    if (QStandardPaths::findExecutable("lame").isEmpty())
        GTEST_SKIP() << "lame is not installed";
    struct Case {
        const char* name;
        QStringList options;
        bool own_reader;
        int bit_rate;
        QString vbr_mode;
    };
    // own_reader tells whether the frame reader accepts the stream. For free format it does not,
    // and no VBR mode is given.
    const Case cases[] = {
        // The frame reader looks behind the tag, however large it is.
        {"CBR behind a tag past the scan limit", {"-b", "96", "-m", "m"}, true, 96, "CBR"},
        // A free-format stream is left to libmpg123, whose bit rate leaves the tag out.
        {"free format", {"--freeformat", "-b", "100", "-m", "m"}, false, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const QString encoded = Encode(scene, c.options);
        ASSERT_FALSE(encoded.isEmpty());
        QFile encoded_file(encoded);
        ASSERT_TRUE(encoded_file.open(QIODevice::ReadOnly));
        const QByteArray tag = ID3v2Builder().Text("TIT2", "Quiet").Text("TPE1", "Nobody").Build(200'000);
        const QString path = scene.dir.write("tagged.mp3", tag + encoded_file.readAll());
        TMyMpegInfo info;
        ASSERT_TRUE(ReadFileInfo(path, info));
        // AudioInfoReader() still holds the state of the read just made. The offset must be the
        // tag's full size even for free format, where the reader finds the frame but does not
        // accept it.
        EXPECT_EQ(AudioInfoReader().FirstFrameOffset, tag.size());
        EXPECT_EQ(AudioInfoReader().FrameHeader.Valid, c.own_reader);
        // The encoder writes whole frames of 1152 / 44100 s, about 26 ms, and adds some silence,
        // so the time may miss 3000 ms by a little over two frames.
        EXPECT_NEAR(info.PlayTime.toInt(), 3000, 60);
        EXPECT_NEAR(info.BitRate.toInt(), c.bit_rate, 1);
        EXPECT_EQ(info.SampleRate, "44100");
        EXPECT_EQ(info.ChannelMode, "Mono");
        EXPECT_EQ(info.FileType, "MPEG");
        EXPECT_EQ(info.VbrMode, c.vbr_mode);
        EXPECT_EQ(info.Title, "Quiet");
        EXPECT_EQ(info.TagKind, 2);
        EXPECT_FALSE(scene.Log().contains(kMpegError));
    }
}

TEST(SameFileInfo, ComparesTagValuesAndPlayTime) {
    TMyMpegInfo base;
    base.AlbumArtist = "AA";
    base.Artist = "A";
    base.Album = "Al";
    base.Title = "T";
    base.TrackNo = "07";
    base.Comment = "C";
    base.Genre = "Rock";
    base.Year = "2001";
    // Play time is a text of milliseconds, and a difference of 1 already makes two records differ.
    base.PlayTime = "1000";
    using Change = void (*)(TMyMpegInfo&);
    struct Case {
        const char* name;
        Change change;
        bool same;
    };
    // Tracks compare as numbers, so "07" equals "7" but not "08". Texts compare with their case,
    // so "T" and "t" differ. Bit rate, size and the ID3v1 flag are ignored.
    const Case cases[] = {
        {"unchanged", [](TMyMpegInfo&) {}, true},
        {"track as another number text", [](TMyMpegInfo& i) { i.TrackNo = "7"; }, true},
        {"audio values and file facts do not count", [](TMyMpegInfo& i) { i.BitRate = "1"; i.SizeText = "x"; i.HasID3v1 = true; }, true},
        {"title", [](TMyMpegInfo& i) { i.Title = "t"; }, false},
        {"album artist", [](TMyMpegInfo& i) { i.AlbumArtist = ""; }, false},
        {"genre", [](TMyMpegInfo& i) { i.Genre = "Pop"; }, false},
        {"year", [](TMyMpegInfo& i) { i.Year = "2002"; }, false},
        {"comment", [](TMyMpegInfo& i) { i.Comment = ""; }, false},
        {"play time", [](TMyMpegInfo& i) { i.PlayTime = "1001"; }, false},
        {"track", [](TMyMpegInfo& i) { i.TrackNo = "08"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy of base, so a difference comes from that one change
        // alone.
        TMyMpegInfo other = base;
        c.change(other);
        EXPECT_EQ(SameFileInfo(base, other), c.same);
    }
}

} // namespace
