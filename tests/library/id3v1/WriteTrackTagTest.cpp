#include "library/id3v1/TrackTag.h"

#include "ID3v1Fixtures.h"
#include "ID3v2Builder.h"
#include "ShippedGenres.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/QtPrinters.h"
#include "library/audioinfo/MpegFixtures.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/RecordTag.h"
#include "library/id3v2/Tid3v2tag.h"
#include "platform/FakeDriveTable.h"
#include "platform/ShellLink.h"
#include "FileScene.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

const QDateTime kStamp(QDate(2003, 4, 5), QTime(6, 7, 8, 500));

// The file scene, with files written under an old modification time.
struct Scene : FileScene {
    // Writes the file with an old modification time.
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.write(name, bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kStamp, QFileDevice::FileModificationTime));
        return path;
    }
};

// MPEG-1 Layer III audio at 128 kbit/s whose bytes are not zero, so a change shows.
QByteArray Audio(qsizetype size = 4000) {
    QByteArray data(size, char(0x5A));
    Put(data, 0, Mpeg1Layer3Header());
    Put(data, kMpeg1Layer3FrameLength, Mpeg1Layer3Header());
    data.resize(size);
    return data;
}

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
    const QByteArray empty_v1 = ID3v1Block({"", "", "", "", "only a comment", 0, 0, 0, 1});
    const QByteArray v2 = ID3v2Builder().Text("TIT2", "Old v2").Text("TPE1", "Old").Build(1000);
    const QByteArray ext = ExtBlock("long old title", "", "", "");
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
        QByteArray block_title = c.title.toLatin1().left(30);
        block_title.resize(30, '\0');
        EXPECT_EQ(after.right(128).left(33), "TAG" + block_title);
        EXPECT_EQ(uint8_t(after.right(128)[126]), 7);
        EXPECT_EQ(uint8_t(after.right(128)[127]), 17);
        if (c.file.contains(ext)) {
            EXPECT_EQ(after.right(256).left(128), QByteArray(128, '\0'));
        }
        EXPECT_EQ(ID3v2Title(path), c.id3v2_after ? c.title : QString("<none>"));
        EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);

        TMyMpegInfo read;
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
    ASSERT_TRUE(ReadFileInfo(path, current));
    ASSERT_TRUE(current.HasID3v1);
    const QByteArray before = scene.dir.read("t.mp3");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kStamp.addDays(1), QFileDevice::FileModificationTime));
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
    QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_FALSE(WriteTrackTag(read_only, Values("T")));
    EXPECT_TRUE(scene.Log().contains("File read-only - " + read_only));
    EXPECT_EQ(scene.dir.read("ro.mp3"), Audio());

    // A damaged ID3v2 tag (a frame larger than the tag) cannot be saved: the new
    // ID3v1 block stays, the result is false and the date is kept.
    QByteArray damaged = ID3v2Builder().Text("TIT2", "x").Build(20);
    damaged[17] = char(0x7F);
    const QString path = scene.Write("damaged.mp3", damaged + Audio());
    EXPECT_FALSE(WriteTrackTag(path, Values("A title of thirty-five characters!!")));
    EXPECT_TRUE(scene.Log().contains("Could not save ID3V2 Tag"));
    EXPECT_TRUE(scene.dir.read("damaged.mp3").right(128).startsWith("TAGA title of thirty-five chara"));
    EXPECT_EQ(QFileInfo(path).lastModified(), kStamp);
}

TEST(WriteRecordToTag, WritesTheRecordsValues) {
    Scene scene;
    const QStringList saved_user = UserGenreNames;
    UserGenreNames = ID3GenreNames;
    const QStringList categories{"Favourites 00", "Jazz 01"};
    TempMessageStatusView view;
    LibraryDatabase database(view);
    struct Case {
        const char* name;
        QString artist, album_artist, comment, categories;
        QString tag_artist, tag_comment, genre;
    };
    const Case cases[] = {
        {"album artist behind @", "Guest", "Band", "", "11", "Guest", "@Band", "Jazz"},
        {"an @ comment follows the album artist", "Band", "Band", "@Old", "10", "Band", "@Band", "Rock"},
        {"no track artist: the album artist", "", "Band", "Note", "00", "Band", "Note", "Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scene.Write("r.mp3", Audio() + ID3v1Block({"Old", "Old", "Old", "", "", 0, 0, 1, 17}));
        QStringList fields(53);
        fields[18 - 1] = path;
        fields[16 - 1] = c.artist;
        fields[1 - 1] = c.album_artist;
        fields[2 - 1] = "Album";
        fields[4 - 1] = "Title";
        fields[3 - 1] = "05";
        fields[33 - 1] = c.comment;
        fields[31 - 1] = "1999";
        fields[12 - 1] = c.categories + QString(30, '0');
        database.Records().Clear();
        database.Records().Append(fields.join('\t') + '\t');
        EXPECT_TRUE(WriteRecordToTag(database, 0, categories));
        EXPECT_EQ(database.Records().GetField(0, 32), c.genre);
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
    QStringList fields(53);
    fields[18 - 1] = link_path;
    fields[4 - 1] = "Title";
    database.Records().Clear();
    database.Records().Append(fields.join('\t') + '\t');
    EXPECT_FALSE(WriteRecordToTag(database, 0, categories));
    EXPECT_EQ(scene.dir.read("Music/s.mp3"), Audio());
    UserGenreNames = saved_user;
}

} // namespace
