/*
 * Runs WriteTrackTag and WriteRecordToTag on real files and checks the bytes, the modification
 * date, the log and the values read back. Each Scene supplies its own folder, drive table, genre
 * list and event log, and its Write method gives files an old date so that a changed date shows.
 * Results are read through ReadFileInfo and Tid3v2tag, as raw bytes and, where it is installed,
 * through mutagen. One test repeats each write with a fault at growing positions to show that a
 * file is either old or new, not a mixture.
 */
#include "library/id3v1/TrackTag.h"

#include "ID3v1Fixtures.h"
#include "ID3v2Builder.h"
#include "ShippedGenres.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/QtPrinters.h"
#include "library/RecordFields.h"
#include "library/audioinfo/MpegFixtures.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/RecordTag.h"
#include "library/id3v2/FileEdits.h"
#include "library/id3v2/Mutagen.h"
#include "library/id3v2/Tid3v2tag.h"
#include "support/FakeDriveTable.h"
#include "platform/ShellLink.h"
#include "FileScene.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The half second matters: a date put back in whole seconds would not compare equal.
const QDateTime kStamp(QDate(2003, 4, 5), QTime(6, 7, 8, 500));

// The file scene, with files written under an old modification time.
struct Scene : FileScene {
    // Writes the file with an old modification time.
    QString Write(const QString& name, const QByteArray& bytes) const {
        // Append mode opens the file for writing, which setting the time needs, without cutting
        // off the bytes just written.
        const QString path = dir.write(name, bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kStamp, QFileDevice::FileModificationTime));
        return path;
    }
};

// MPEG-1 Layer III audio at 128 kbit/s whose bytes are not zero, so a change shows.
QByteArray Audio(qsizetype size = 4000) {
    // Two frame headers one frame length apart look like the start of a real stream. The last
    // resize fixes the length at size, which the expected file sizes in the tests count on.
    QByteArray data(size, char(0x5A));
    Put(data, 0, Mpeg1Layer3Header());
    Put(data, kMpeg1Layer3FrameLength, Mpeg1Layer3Header());
    data.resize(size);
    return data;
}

// Apart from the title, these values fit an ID3v1 block, so the title a test passes decides
// whether an ID3v2 tag is needed. Rock is genre byte 17 and "07" is track byte 7.
TMyMpegInfo Values(const QString& title) {
    TMyMpegInfo info;
    info.Title = title;
    info.Artist = "Artist";
    info.AlbumArtist = "Artist";
    info.Album = "Album";
    info.Year = "2004";
    info.Comment = "Comment";
    info.Genre = "Rock";
    info.TrackNo = "07";
    return info;
}

QString ID3v2Title(const QString& path) {
    Tid3v2tag tag;
    QString title;
    if (tag.LoadFromFile(path, 0) > 255 || tag.GetTextFrame("TIT2", title) != Tid3v2tag::kFound)
        return "<none>";
    return title;
}

TEST(WriteTrackTag, WritesAndReadsBack) {
    struct Case {
        const char* name;
        QByteArray file;
        QString title;
        bool id3v2_after;    // the file has an ID3v2 tag afterwards
        qsizetype size_after; // -1 when an ID3v2 save may move the audio
    };
    const QByteArray old_v1 = ID3v1Block({"Old", "Old Artist", "Old Album", "1990", "", 0, 0, 1, 1});
    // ReadID3v1Tag returns false for such a block, but it still has to be replaced, or a second
    // block would be appended behind it.
    const QByteArray empty_v1 = ID3v1Block({"", "", "", "", "only a comment", 0, 0, 0, 1});
    const QByteArray v2 = ID3v2Builder().Text("TIT2", "Old v2").Text("TPE1", "Old").Build(1000);
    const QByteArray ext = ExtBlock("long old title", "", "", "");
    // The sizes follow from the 4000 audio bytes: 4000 + 128 = 4128 with one ID3v1 block, and 4256
    // where the EXT block stays in place as 128 zero bytes. The 35-character title is too long for
    // ID3v1 and brings an ID3v2 tag into a file that had none.
    const Case cases[] = {
        {"appended to a file without tags", Audio(), "New Title", false, 4128},
        {"replaces an ID3v1 block", Audio() + old_v1, "New Title", false, 4128},
        {"replaces a block that holds no title, artist or album", Audio() + empty_v1, "New Title", false, 4128},
        {"blanks an old EXT block", Audio() + ext + old_v1, "New Title", false, 4256},
        {"too long for ID3v1: ID3v2 gets it whole", Audio() + old_v1, "A title of thirty-five characters!!", true, -1},
        {"an ID3v2 tag is updated too", v2 + Audio() + old_v1, "New Title", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const QString path = scene.Write("t.mp3", c.file);
        ASSERT_TRUE(WriteTrackTag(path, Values(c.title)));

        const QByteArray after = scene.dir.read("t.mp3");
        EXPECT_TRUE(after.contains(Audio())); // the audio itself is untouched
        if (c.size_after >= 0) {
            EXPECT_EQ(after.size(), c.size_after);
        }
        // The block gets the first 30 characters even if the ID3v2 tag holds the full title, with
        // zeros behind a shorter one.
        QByteArray block_title = c.title.toLatin1().left(30);
        block_title.resize(30, '\0');
        EXPECT_EQ(after.right(128).left(33), "TAG" + block_title);
        EXPECT_EQ(uint8_t(after.right(128)[126]), 7);
        EXPECT_EQ(uint8_t(after.right(128)[127]), 17);
        // An EXT block left as it was would add "long old title" to the new title on the next
        // read.
        if (c.file.contains(ext)) {
            EXPECT_EQ(after.right(256).left(128), QByteArray(128, '\0'));
        }
        EXPECT_EQ(ID3v2Title(path), c.id3v2_after ? c.title : QString("<none>"));
        EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);

        TMyMpegInfo read;
        // This read takes the same way as a normal import of the file, so the long title must come
        // back whole from the ID3v2 tag.
        ASSERT_TRUE(ReadFileInfo(path, read));
        EXPECT_EQ(read.Title, c.title);
        EXPECT_EQ(read.Artist, "Artist");
        EXPECT_EQ(read.Album, "Album");
        EXPECT_EQ(read.Year, "2004");
        EXPECT_EQ(read.Comment, "Comment");
        EXPECT_EQ(read.Genre, "Rock");
        EXPECT_EQ(read.TrackNo, "07");
        EXPECT_TRUE(scene.Log().contains("Updating ID3 Tag for file " + path));
    }
}

TEST(WriteTrackTag, GenreAndTrackBytes) {
    struct Case {
        const char* name;
        QString genre, track;
        int genre_byte, track_byte;
    };
    // A genre name is looked up without regard to case, and a number goes into the byte as it is,
    // even 200, which is past the 148 names. An unknown name becomes 12, Other. "3/12" is not a
    // plain number, so the track byte is 0.
    const Case cases[] = {
        {"genre name ignoring case", "hard rock", "3", 79, 3},
        {"genre number", "200", "12", 200, 12},
        {"unknown genre is Other", "Nu Skiffle", "", 12, 0},
        {"track that is no number", "Rock", "3/12", 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const QString path = scene.Write("t.mp3", Audio());
        TMyMpegInfo info = Values("T");
        info.Genre = c.genre;
        info.TrackNo = c.track;
        ASSERT_TRUE(WriteTrackTag(path, info));
        // The file had no tags, so its last 128 bytes are the block just appended.
        const QByteArray block = scene.dir.read("t.mp3").right(128);
        EXPECT_EQ(uint8_t(block[127]), c.genre_byte);
        EXPECT_EQ(uint8_t(block[126]), c.track_byte);
    }
}

TEST(WriteTrackTag, SameValuesChangeNothing) {
    Scene scene;
    const QString path = scene.Write("t.mp3", Audio());
    ASSERT_TRUE(WriteTrackTag(path, Values("Title")));
    TMyMpegInfo current;
    // The values come from the file itself, so the second write has nothing to change.
    ASSERT_TRUE(ReadFileInfo(path, current));
    ASSERT_TRUE(current.HasID3v1);
    const QByteArray before = scene.dir.read("t.mp3");
    QFile file(path);
    // The date is moved on by a day after the first write, so the last check compares with the
    // date the second call found, not with the one from the start.
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kStamp.addDays(1), QFileDevice::FileModificationTime));
    // Closed before the call, so the test holds no open handle on the file while WriteTrackTag
    // works on it.
    file.close();
    EXPECT_TRUE(WriteTrackTag(path, current));
    EXPECT_EQ(scene.dir.read("t.mp3"), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), kStamp.addDays(1));
}

TEST(WriteTrackTag, RefusalsAndFailuresReturnFalseAndLog) {
    Scene scene;
    const QString missing = scene.dir.file("gone.mp3");
    EXPECT_FALSE(WriteTrackTag(missing, Values("T")));
    EXPECT_TRUE(scene.Log().contains("File not available - " + missing));

    const QString read_only = scene.Write("ro.mp3", Audio());
    // Only read permission is left. The refusal has to come before any byte is written, as the
    // unchanged contents show.
    QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_FALSE(WriteTrackTag(read_only, Values("T")));
    EXPECT_TRUE(scene.Log().contains("File read-only - " + read_only));
    EXPECT_EQ(scene.dir.read("ro.mp3"), Audio());

    // A damaged ID3v2 tag (a frame larger than the tag) cannot be saved: the file
    // keeps every byte, the new ID3v1 block included, and the date.
    QByteArray damaged = ID3v2Builder().Text("TIT2", "x").Build(20);
    // Byte 17 is the lowest byte of the first frame's size: 10 header bytes, 4 for the id, then
    // the size in bytes 14 to 17. It changes the size from 2 to 127, while the tag has only 32
    // bytes behind its header.
    damaged[17] = char(0x7F);
    const QString path = scene.Write("damaged.mp3", damaged + Audio());
    // The 35-character title cannot do without ID3v2, so the damaged tag has to be saved, and that
    // fails.
    EXPECT_FALSE(WriteTrackTag(path, Values("A title of thirty-five characters!!")));
    EXPECT_TRUE(scene.Log().contains("Error #65024! - Could not save ID3V2 Tag"));
    EXPECT_EQ(scene.dir.read("damaged.mp3"), damaged + Audio());
    EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);

    // Values that fit ID3v1 still go to a tag that ends in a garbage frame, whose
    // frames read would win: the save is refused and nothing changes.
    const QByteArray garbage = ID3v2Builder().Text("TIT2", "Old").Frame("\x01x!?", "junk").Build() + Audio();
    const QString garbage_path = scene.Write("garbage.mp3", garbage);
    EXPECT_FALSE(WriteTrackTag(garbage_path, Values("New")));
    EXPECT_EQ(scene.dir.read("garbage.mp3"), garbage);
}

// The tag bytes at the start of a file, header included (0 without a tag).
qsizetype TagLength(const QByteArray& file) {
    // Works out the length from the header alone, so it can be compared with mutagen's figure. The
    // size is held in four bytes of 7 bits each: 0, 0, 1, 72 gives 1 * 128 + 72 = 200, and with
    // the header 210.
    if (!file.startsWith("ID3") || file.size() < 10)
        return 0;
    qsizetype size = 0;
    for (int k = 6; k < 10; ++k)
        size = size << 7 | (uint8_t(file[k]) & 0x7F);
    return 10 + size;
}

// Tags as taggers in the wild leave them, rewritten and read back by mutagen.
TEST(WriteTrackTag, RewritesRealWorldTagsForOtherPlayers) {
    const QString python = MutagenPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with mutagen is not installed";
    // UTF-8 bytes of a Cyrillic word. Windows-1252 cannot hold it, so each case has to write an
    // ID3v2 tag.
    const QString title = QString::fromUtf8("\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F");
    // Like a normal UTF-16 comment, but the empty description is just its two-byte terminator: 1 +
    // 3 + 2 + 2 + 6 = 14 bytes.
    const QByteArray no_bom_comment = QByteArray("\x01" "eng" "\0\0" "\xFF\xFE" "O\0l\0d\0", 14);
    struct Case {
        const char* name;
        QByteArray tag;
        int version;
        QJsonValue tyer, tdrc;
    };
    // The year must end up in one frame, the one that belongs to the version: TYER in v2.3, TDRC
    // in v2.4. Null stands for a frame that must be gone, so the v2.4 case loses its TYER and the
    // v2.3 case its TDRC. A v2.2 tag is not kept in its version but rewritten as v2.3.
    const Case cases[] = {
        {"v2.2 becomes v2.3",
         ID3v2Builder().Frame("TT2", QByteArray("\0Old", 4)).Frame("TYE", QByteArray("\0" "1990", 5))
                 .Frame("COM", QByteArray("\0eng\0Old", 8)).Build(200, 2),
         3, "2010", QJsonValue::Null},
        {"v2.4 keeps its year in TDRC",
         ID3v2Builder().Text("TIT2", "Old").Text("TDRC", "1990-01-02").Text("TYER", "1990").Build(200, 4),
         4, QJsonValue::Null, "2010"},
        {"v2.3 loses a stale TDRC",
         ID3v2Builder().Text("TIT2", "Old").Text("TYER", "1990").Text("TDRC", "1990").Build(200), 3, "2010",
         QJsonValue::Null},
        {"a comment without a byte-order mark is replaced",
         ID3v2Builder().Text("TIT2", "Old").Frame("COMM", no_bom_comment).Build(200), 3, "2010", QJsonValue::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const QString path = scene.Write("t.mp3", c.tag + Audio());
        TMyMpegInfo info = Values(title);
        info.Year = "2010";
        ASSERT_TRUE(WriteTrackTag(path, info));

        const QJsonObject out = MutagenDump(python, path);
        // Stops here if mutagen could not read the file, because the checks below would only
        // repeat that failure field by field.
        ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
        EXPECT_EQ(out["version"].toInt(), c.version);
        EXPECT_EQ(out["TIT2"].toString(), title);
        EXPECT_EQ(out["TPE1"].toString(), "Artist");
        EXPECT_EQ(out["TALB"].toString(), "Album");
        EXPECT_EQ(out["TRCK"].toString(), "07");
        EXPECT_EQ(out["TCON"].toString(), "Rock");
        EXPECT_EQ(out["TYER"], c.tyer);
        EXPECT_EQ(out["TDRC"], c.tdrc);
        // The old comment has to be replaced, not joined by a second one. The text is the third
        // item of a comment's entry.
        EXPECT_EQ(out["COMM"].toArray().size(), 1);
        EXPECT_EQ(out["COMM"].toArray()[0].toArray()[2].toString(), "Comment");

        // The audio behind the new tag is byte for byte the old one.
        const QByteArray after = scene.dir.read("t.mp3");
        EXPECT_EQ(TagLength(after), out["size"].toInt());
        // Cut to the audio length, because the ID3v1 block follows the audio.
        EXPECT_EQ(after.mid(TagLength(after), Audio().size()), Audio());
        TMyMpegInfo read;
        ASSERT_TRUE(ReadFileInfo(path, read));
        EXPECT_EQ(read.Title, title);
        EXPECT_EQ(read.Year, "2010");
        EXPECT_EQ(read.Comment, "Comment");
    }
}

// A title beyond Latin-1 goes into a UTF-16 frame; the frame reader still finds
// the VBR audio behind it, not the FF FE of the text.
TEST(WriteTrackTag, ATaggedVbrFileKeepsItsAudioFacts) {
    Scene scene;
    QByteArray vbr = Audio(5000);
    // In a stereo MPEG-1 Layer III frame the Xing header stands behind the 4 header bytes and 32
    // bytes of side information, so at 36.
    Put(vbr, 36, XingHeader(1000));
    const QString path = scene.Write("v.mp3", vbr);
    TMyMpegInfo before;
    ASSERT_TRUE(ReadFileInfo(path, before));
    TMyMpegInfo info = Values(QString::fromUtf8("\xE2\x99\xAB Tema"));
    ASSERT_TRUE(WriteTrackTag(path, info));
    ASSERT_TRUE(scene.dir.read("v.mp3").startsWith("ID3"));

    TMyMpegInfo after;
    ASSERT_TRUE(ReadFileInfo(path, after));
    EXPECT_EQ(after.Title, info.Title);
    // AudioInfoReader() is asked right after ReadFileInfo and still describes that file. The first
    // frame must start exactly where the tag ends.
    EXPECT_EQ(AudioInfoReader().FirstFrameOffset, TagLength(scene.dir.read("v.mp3")));
    EXPECT_EQ(after.VbrMode, "VBR");
    // 1000 frames * 1152 samples / 44100 Hz = 26.122 s, given in milliseconds. An estimate from
    // the file size would come out differently.
    EXPECT_EQ(after.PlayTime, "26122");
    EXPECT_EQ(after.ChannelMode, before.ChannelMode);
    EXPECT_EQ(after.SampleRate, "44100");
}

// A write that fails at any byte leaves the old file whole, logged; one that gets
// through leaves the new one whole.
TEST(WriteTrackTag, AFailedWriteLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        QByteArray file;
        QString title;
    };
    const QByteArray old_v1 = ID3v1Block({"Old", "Old Artist", "Old Album", "1990", "", 0, 0, 1, 1});
    const QByteArray v2 = ID3v2Builder().Text("TIT2", "Old v2").Text("TPE1", "Old").Build(1000);
    // Without padding the 120-character title has no room in the old tag, so the audio behind it
    // must move.
    const QByteArray v2_unpadded = ID3v2Builder().Text("TIT2", "Old v2").Build();
    // Titles alike in the 30 characters ID3v1 holds: only the ID3v2 tag changes.
    const QString long_title = QString(30, 'y');
    // Made by a real write, so that a second write with " two" in place of " one" finds an ID3v1
    // block that is already right and an ID3v2 tag of the same length.
    QByteArray tagged;
    {
        Scene scene;
        const QString path = scene.Write("t.mp3", Audio());
        ASSERT_TRUE(WriteTrackTag(path, Values(long_title + " one")));
        tagged = scene.dir.read("t.mp3");
    }
    const Case cases[] = {
        {"both tags change: one replace of the file", v2 + Audio() + old_v1, "New Title"},
        {"the ID3v2 tag grows: the audio moves", v2_unpadded + Audio() + old_v1, QString(120, 'x')},
        {"only the ID3v2 tag changes: in place", tagged, long_title + " two"},
        {"ID3v1 appended", Audio(), "New Title"},
        {"ID3v1 replaced in place", Audio() + ExtBlock("ext", "", "", "") + old_v1, "New Title"},
        {"ID3v2 into a file without tags", Audio(), QString::fromUtf8("\xE2\x99\xAB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray expected_new;
        {
            // A run without a fault, in a folder of its own, gives the bytes that a successful
            // write must produce.
            Scene scene;
            ASSERT_TRUE(WriteTrackTag(scene.Write("t.mp3", c.file), Values(c.title)));
            expected_new = scene.dir.read("t.mp3");
        }
        // If the write changed nothing, the old and the new file would be the same and the loop
        // below would prove nothing.
        ASSERT_NE(expected_new, c.file);
        bool landed = false;
        // Tries each position up to 8, then takes growing steps (8, 10, 12, 14, 16, 19), which
        // keeps the number of runs small for large files. The upper bound ends the loop if no
        // write gets through.
        for (int64_t fail_at = 0; !landed && fail_at < 4 * expected_new.size(); fail_at += 1 + fail_at / 8) {
            SCOPED_TRACE(fail_at);
            // Each try starts with a new folder, so leftovers or log lines of an earlier try
            // cannot count for this one.
            Scene scene;
            const QString path = scene.Write("t.mp3", c.file);
            bool result = false;
            {
                // The fault lives only in this block, so it is gone before the file is read back.
                ScopedFileEditFault fault(fail_at);
                result = WriteTrackTag(path, Values(c.title));
            }
            const QByteArray after = scene.dir.read("t.mp3");
            if (result) {
                // The first success ends the loop, since the fault position then lies behind what
                // the write needs.
                landed = true;
                EXPECT_EQ(after, expected_new);
            } else {
                ASSERT_EQ(after, c.file);
                // The text stops before the version digit, so it matches a failure of either tag.
                EXPECT_TRUE(scene.Log().contains("Could not save ID3V")) << scene.Log().toStdString();
                EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);
            }
            // A temporary copy named after the file, hidden or not, would be counted as a second
            // entry.
            EXPECT_EQ(QDir(scene.dir.path()).entryList({"*.mp3*"}, QDir::Files | QDir::Hidden).size(), 1);
        }
        EXPECT_TRUE(landed);
    }
}

// The record's artist, album artist, comment and categories are turned into tag values here, so
// the cases look at the rules between those fields rather than at the bytes.
TEST(WriteRecordToTag, WritesTheRecordsValues) {
    Scene scene;
    const QStringList saved_user = UserGenreNames;
    // Jazz counts as a genre only if it is in UserGenreNames; Favourites is in neither list and is
    // passed over.
    UserGenreNames = ID3GenreNames;
    const QStringList categories{"Favourites 00", "Jazz 01"};
    TempMessageStatusView view;
    LibraryDatabase database(view);
    struct Case {
        const char* name;
        QString artist, album_artist, comment, categories;
        QString tag_artist, tag_comment, genre;
    };
    // Categories "11" are Favourites and Jazz, which gives Jazz. "10" and "00" hold no genre, so
    // the Rock in the file's old block (byte 17) stays. An album artist goes into an empty comment
    // as "@Band" and also replaces "@Old", while an ordinary comment such as "Note" is kept.
    const Case cases[] = {
        {"album artist behind @", "Guest", "Band", "", "11", "Guest", "@Band", "Jazz"},
        {"an @ comment follows the album artist", "Band", "Band", "@Old", "10", "Band", "@Band", "Rock"},
        {"no track artist: the album artist", "", "Band", "Note", "00", "Band", "Note", "Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scene.Write("r.mp3", Audio() + ID3v1Block({"Old", "Old", "Old", "", "", 0, 0, 1, 17}));
        // Cleared in each round, so index 0 is the record of the current case.
        database.Records().Clear();
        database.Records().Append(RecordLine({{Field::FileName, path},
                                              {Field::TrackArtist, c.artist},
                                              {Field::AlbumArtist, c.album_artist},
                                              {Field::Album, "Album"},
                                              {Field::Track, "Title"},
                                              {Field::TrackNo, "05"},
                                              {Field::Comment, c.comment},
                                              {Field::Year, "1999"},
                                              {Field::Categories, c.categories + QString(30, '0')}}));
        EXPECT_TRUE(WriteRecordToTag(database, 0, categories));
        // The genre is also stored in the record, so the library and the file agree afterwards.
        EXPECT_EQ(database.Records().GetField(0, Field::Genre), c.genre);
        TMyMpegInfo read;
        ASSERT_TRUE(ReadFileInfo(path, read));
        EXPECT_EQ(read.Artist, c.tag_artist);
        EXPECT_EQ(read.Comment, c.tag_comment);
        EXPECT_EQ(read.Genre, c.genre);
        EXPECT_EQ(read.Title, "Title");
        EXPECT_EQ(read.TrackNo, "05");
        EXPECT_EQ(read.Year, "1999");
    }

    // Shortcuts are not tagged.
    const QString target = scene.Write("Music/s.mp3", Audio());
    const QString link_path = scene.dir.file("s.mp3.lnk");
    ShellLink link;
    link.SetTarget(link_path, target);
    link.Save(link_path);
    database.Records().Clear();
    database.Records().Append(RecordLine({{Field::FileName, link_path}, {Field::Track, "Title"}}));
    EXPECT_FALSE(WriteRecordToTag(database, 0, categories));
    EXPECT_EQ(scene.dir.read("Music/s.mp3"), Audio());
    UserGenreNames = saved_user;
}

} // namespace
