/*
 * Runs the music file search over real folder trees built in a scratch folder. MusicFileMask sorts
 * a name into 0 for .mp3, 1 for .mp3.lnk, 2 for .wav, 3 for .wav.lnk or -1 for anything else, and
 * SearchMusicFiles uses the same numbers to index its result lists. For a given mask, looks runs
 * parallel to files and holds the error and modification time found for the file at the same
 * position. Tests that read the log point the global EventLogPath into their scratch folder before
 * searching and clear it afterwards, since it outlives that folder.
 */
#include "library/MusicFileSearch.h"

#include "QtPrinters.h"
#include "library/EventLog.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(MusicFileSearch, MasksMatchTheWholeEndingIgnoringCase) {
    // Only the end of the name counts: "a.wav.mp3" is mask 0 and "a.mp3.wav.lnk" is mask 3. A .lnk
    // needs a music ending before it, so "a.lnk" gives -1, and "mp3" without its dot is no ending,
    // while ".mp3" alone is enough.
    struct Case {
        const char* name;
        int mask;
    } cases[] = {
        {"a.mp3", 0},     {"A.MP3", 0},         {"a.Mp3.lnk", 1}, {"a.wav", 2},   {"A.WAV.LNK", 3},
        {"a.mp3.txt", -1}, {"a.lnk", -1},        {"mp3", -1},      {"a.mp2", -1}, {".mp3", 0},
        {"a.wav.mp3", 0},  {"a.mp3.wav.lnk", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MusicFileMask(c.name), c.mask);
    }
}

TEST(MusicFileSearch, FindsEveryMaskInEverySubfolderInMaskOrder) {
    ScratchDir scratch;
    scratch.write("Music/B/b.WAV", "x");
    scratch.write("Music/A/Album/2.mp3", "x");
    scratch.write("Music/A/Album/1.MP3", "x");
    scratch.write("Music/A/Album/1.mp3.lnk", "x");
    scratch.write("Music/A/.hidden.mp3", "x");
    scratch.write("Music/A/notes.txt", "x");
    scratch.write("Music/c.wav.lnk", "x");
    QDir().mkpath(scratch.file("Music/Empty"));

    // An empty stop function lets the search run to its end.
    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Music"), {});
    const QString m = scratch.file("Music/");
    EXPECT_FALSE(result.stopped);
    // The files were written in another order, 2.mp3 before 1.MP3 and B before A, so the sequence
    // here comes from the search itself. A folder's own files precede those of its subfolders, and
    // hidden files are included.
    EXPECT_EQ(result.files[0], QStringList({m + "A/.hidden.mp3", m + "A/Album/1.MP3", m + "A/Album/2.mp3"}));
    EXPECT_EQ(result.files[1], QStringList({m + "A/Album/1.mp3.lnk"}));
    EXPECT_EQ(result.files[2], QStringList({m + "B/b.WAV"}));
    EXPECT_EQ(result.files[3], QStringList({m + "c.wav.lnk"}));
}

TEST(MusicFileSearch, EachFoundFileIsLookedAtAsItsFolderIsRead) {
    ScratchDir scratch;
    scratch.write("Music/A/old.mp3", "x");
    scratch.write("Music/new.wav", "x");
    scratch.write("Music/notes.txt", "x");
    QDir().mkpath(scratch.file("Music/Folder.mp3"));
    // The second argument is the link's own name; its target gone.mp3 was never created.
    ASSERT_TRUE(QFile::link(scratch.file("Music/gone.mp3"), scratch.file("Music/dangling.mp3")));
    const QDateTime old_time(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const QDateTime new_time(QDate(2024, 7, 8), QTime(9, 10, 12), Qt::UTC);
    for (const auto& [name, time] : {std::pair{"Music/A/old.mp3", old_time}, std::pair{"Music/new.wav", new_time}}) {
        QFile file(scratch.file(name));
        // setFileTime needs an open file, and ReadWrite opens it without truncating the contents.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Music"), {});
    // A folder with a music name is searched, not looked at as a file.
    ASSERT_EQ(result.files[0], QStringList({scratch.file("Music/dangling.mp3"), scratch.file("Music/A/old.mp3")}));
    // The positions must match files[0]: entry 0 belongs to dangling.mp3, entry 1 to A/old.mp3.
    // Asserting the size first keeps the indexing below in range.
    ASSERT_EQ(result.looks[0].size(), 2);
    EXPECT_EQ(result.looks[0][0].error, ENOENT); // the link is followed
    EXPECT_EQ(result.looks[0][1].error, 0);
    EXPECT_EQ(result.looks[0][1].modified, old_time.toSecsSinceEpoch());
    ASSERT_EQ(result.looks[2].size(), 1);
    EXPECT_EQ(result.looks[2][0].error, 0);
    EXPECT_EQ(result.looks[2][0].modified, new_time.toSecsSinceEpoch());
}

TEST(MusicFileSearch, LinkedFoldersAreSearchedOnceAndLoopsEnd) {
    ScratchDir scratch;
    scratch.write("Music/Album/a.mp3", "x");
    scratch.write("Other/b.mp3", "x");
    // A link back up the tree, a second way into one folder, and a link out of the tree.
    ASSERT_TRUE(QFile::link(scratch.file("Music"), scratch.file("Music/Album/Loop")));
    ASSERT_TRUE(QFile::link(scratch.file("Music/Album"), scratch.file("Music/Again")));
    ASSERT_TRUE(QFile::link(scratch.file("Other"), scratch.file("Music/Outside")));

    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Music"), {});
    // The folder behind Album is reached first through "Again", which sorts earlier, so its file
    // appears under the link's path and Album itself is passed over. Loop leads back to Music,
    // which has already been searched.
    EXPECT_EQ(result.files[0],
              QStringList({scratch.file("Music/Again/a.mp3"), scratch.file("Music/Outside/b.mp3")}));
}

TEST(MusicFileSearch, BadNamesAndUnreadableFoldersAreLoggedAndSkipped) {
    ScratchDir scratch;
    EventLogPath = scratch.file("EventLog.txt");
    scratch.write("Music/good.mp3", "x");
    // The bytes ff and fe cannot occur in UTF-8. The name is built as raw bytes and created with
    // the system call because a QString could not carry it unchanged.
    const QByteArray bad = QFile::encodeName(scratch.file("Music/")) + "bad\xff\xfe.mp3";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    scratch.write("Music/Locked/hidden.mp3", "x");
    // Root reads folders whatever their permission bits say, so the checks on the locked folder
    // apply only to other users.
    const bool can_lock = ::geteuid() != 0;
    QFile::setPermissions(scratch.file("Music/Locked"), QFileDevice::Permissions());

    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Music"), {});
    // Access is given back before any expectation runs, so that the scratch folder can be removed
    // even when the test fails.
    QFile::setPermissions(scratch.file("Music/Locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
    EventLogPath.clear();
    ::unlink(bad.constData()); // the scratch folder cannot see it to remove it

    const QString log = QString::fromUtf8(scratch.read("EventLog.txt"));
    EXPECT_TRUE(result.files[0].contains(scratch.file("Music/good.mp3")));
    EXPECT_TRUE(log.contains("not valid UTF-8 - skipped")) << log.toStdString();
    if (can_lock) {
        EXPECT_FALSE(result.files[0].contains(scratch.file("Music/Locked/hidden.mp3")));
        EXPECT_TRUE(log.contains(QString("Folder \"%1\" cannot be read").arg(scratch.file("Music/Locked"))))
            << log.toStdString();
    }
}

TEST(MusicFileSearch, AStopEndsTheSearchBeforeTheNextFolder) {
    ScratchDir scratch;
    scratch.write("Music/A/a.mp3", "x");
    scratch.write("Music/B/b.mp3", "x");
    int asked = 0;
    // The function is asked before each folder: once for Music, again for A, and the third time,
    // for B, it answers true. A's file is therefore kept and B's is never reached.
    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Music"), [&] { return ++asked > 2; });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.files[0], QStringList({scratch.file("Music/A/a.mp3")}));
}

// A start folder that does not exist yields an empty result and the same "cannot be read" line as
// a locked one, not a failure the caller has to catch.
TEST(MusicFileSearch, AMissingFolderIsLoggedNotSearched) {
    ScratchDir scratch;
    EventLogPath = scratch.file("EventLog.txt");
    const MusicFileSearchResult result = SearchMusicFiles(scratch.file("Nowhere"), {});
    EventLogPath.clear();
    EXPECT_TRUE(result.files[0].isEmpty());
    EXPECT_TRUE(QString::fromUtf8(scratch.read("EventLog.txt")).contains("cannot be read"));
}

} // namespace
