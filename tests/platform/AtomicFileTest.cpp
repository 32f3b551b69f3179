/*
 * Checks that saving a file replaces it whole or leaves it untouched, using real files in a
 * scratch folder. A save fills a hidden temporary beside the target, named with a dot, the
 * target's name, ".tmp-" and six letters or digits, which then takes the target's place. The tests
 * therefore compare folder listings as well as contents, since a stray temporary shows only there.
 * Leftovers of killed saves are produced by a forked child and then swept, either for one target
 * or for a whole folder.
 */
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "support/ScratchDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <csignal>
#include <new>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hidden entries are included because the temporaries begin with a dot; without that flag the
// leftover checks would pass whatever remained. Sorting by name lets callers compare with literal
// lists.
QStringList FolderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFileTest, CreatesAndReplacesWithoutLeavingTemporaries) {
    ScratchDir dir;
    const QString path = dir.file("Velorand.ini");
    WriteFileAtomically(path, "first");
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("first"));

    // Group read is set and nothing for others, so a replacement created with default permissions
    // would probably differ from this mode and be noticed.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFile::Permissions not_user = QFile::Permissions(0x7077);  // the user bits mirror the owner's
    QFile::setPermissions(path, mode);
    // The explicit length of 5 (a, NUL, b, CR, LF) keeps the bytes after the NUL, where a plain C
    // string would end. CR and LF show that no line-ending translation takes place.
    const QByteArray binary("a\0b\r\n", 5);
    WriteFileAtomically(path, binary);
    EXPECT_EQ(dir.read("Velorand.ini"), binary);
    EXPECT_EQ(QFile::permissions(path) & not_user, mode);

    // Empty content is a valid save: the file must still exist afterwards, with no bytes in it.
    WriteFileAtomically(path, {});
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray());
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Velorand.ini"});
}

TEST(AtomicFileTest, FailureThrowsAndLeavesTheFolderAsItWas) {
    ScratchDir dir;
    dir.write("keep.txt", "old");
    QDir(dir.path()).mkdir("folder");
    dir.write("folder/inner.txt", "inner");
    struct Case {
        const char* name;
        QString path;
    };
    // Each path fails for a different reason: its parent does not exist, its target is a
    // directory, or its parent is a regular file.
    const Case cases[] = {
        {"missing folder", dir.file("no/such/folder/file.txt")},
        {"target is a folder", dir.file("folder")},
        {"folder is a file", dir.file("keep.txt/file.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WriteFileAtomically(c.path, "new");
            // Records a failure without leaving the test, so the folder checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            // The error carries the path as the caller gave it, not that of a temporary.
            EXPECT_EQ(error.path(), c.path);
            EXPECT_FALSE(error.reason().isEmpty());
        }
        EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"folder", "keep.txt"}));
        EXPECT_EQ(FolderEntries(dir.file("folder")), QStringList{"inner.txt"});
        EXPECT_EQ(dir.read("keep.txt"), QByteArray("old"));
    }
}

// Replaces path in a child process that the system kills once the temporary holds
// kill_at bytes (the file-size limit's signal): what a crash or power cut leaves.
void KilledSave(const QString& path, const QByteArray& bytes, rlim_t kill_at) {
    // The limits are set in a forked child because they bind the whole process and the signal ends
    // it; the test runner itself must survive.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit no_core{0, 0};
        // Soft and hard limit are both kill_at. With 5000 bytes and a limit of 1000, the kernel
        // lets the file grow to 1000 bytes and raises SIGXFSZ on the write that would start beyond
        // them.
        const rlimit size{kill_at, kill_at};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::setrlimit(RLIMIT_FSIZE, &size);
        // An ignored SIGXFSZ is inherited across fork and would turn the kill into an ordinary
        // write error, which the save could clean up after. The default action ends the process on
        // the spot.
        std::signal(SIGXFSZ, SIG_DFL);
        // No exception may unwind into the child's copy of the test runner. Reaching _exit means
        // that the signal never came, and the parent's WIFSIGNALED check then reports it.
        try {
            WriteFileAtomically(path, bytes);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // Waiting here reaps the child and guarantees that it is dead before the caller lists the
    // folder. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST(AtomicFileTest, TheTemporaryOfAKilledSaveIsRemovedLater) {
    ScratchDir dir;
    const QString path = dir.file("Velorand.db");
    WriteFileAtomically(path, "old");
    KilledSave(path, QByteArray(5000, 'n'), 1000);
    const QStringList after_kill = FolderEntries(dir.path());
    // Exactly two entries: the old target and the partial temporary. The later checks build on
    // this, so a different count ends the test.
    ASSERT_EQ(after_kill.size(), 2);
    EXPECT_EQ(dir.read("Velorand.db"), QByteArray("old"));

    // Names that only look alike, and a link, are not ours to remove.
    for (const char* name : {".Velorand.db.tmp-abc12", ".Velorand.db.tmp-abc1234", ".Velorand.dbx.tmp-abc123",
                             "Velorand.db.tmp-abc123", ".Velorand.ini.tmp-abc123"})
        dir.write(name, "keep");
    // This name fits the pattern fully, with "link12" as its six characters, so only its being a
    // link can spare it.
    ASSERT_TRUE(QFile::link(dir.file("Velorand.db"), dir.file(".Velorand.db.tmp-link12")));
    // Taken before the sweep, so it still includes the real leftover; that one name is taken out
    // below to give the expected listing.
    const QStringList kept = FolderEntries(dir.path());

    QStringList removed = RemoveAtomicSaveLeftovers(path);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(after_kill.contains(QFileInfo(removed[0]).fileName()));
    QStringList expected = kept;
    expected.removeOne(QFileInfo(removed[0]).fileName());
    EXPECT_EQ(FolderEntries(dir.path()), expected);
    EXPECT_EQ(RemoveAtomicSaveLeftovers(path), QStringList());
    // Sweeping for another target takes the look-alike that was spared above. Velorand.ini itself
    // does not exist in this folder, so a leftover can be found without its target.
    EXPECT_EQ(RemoveAtomicSaveLeftovers(dir.file("Velorand.ini")), QStringList{dir.file(".Velorand.ini.tmp-abc123")});
}

TEST(AtomicFileTest, AFolderSweepTakesTheProgramsTemporariesOnlyAndNeverARunningWrites) {
    ScratchDir dir;
    // Accepted names need the leading dot, a nonempty file name, ".tmp-" and exactly six ASCII
    // letters or digits. For example, ".a.tmp-abc123" belongs to "a", while ".tmp-abc123" leaves
    // no name between the dot and the mark.
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {".CategoryList.txt.tmp-abc123", true},
        {".Restart Playlist.vrl.tmp-Zz9Yy8", true},
        {".05 Morning.vll.tmp-000000", true},
        {".a.tmp-abc123", true},
        {"CategoryList.txt.tmp-abc123", false},   // not hidden
        {".CategoryList.txt.tmp-abc12", false},   // five characters
        {".CategoryList.txt.tmp-abc_12", false},  // not a letter or digit
        {".tmp-abc123", false},                   // no file's name
        {"..tmp-abc123", false},
        {".x.mp3.velorand-tag-abc123", false},    // a tag write's, met beside its music file
        {".notes.txt", false},
    };
    for (const auto& c : cases)
        dir.write(c.name, "x");
    // A directory and a link with matching names must both survive, as only regular files are
    // taken.
    QDir(dir.path()).mkpath(".folder.tmp-abc123");
    ASSERT_TRUE(QFile::link(dir.file("notes"), dir.file(".link.tmp-abc123")));

    // A write in progress holds its temporary: the sweep it runs into leaves it.
    QStringList removed_during_write;
    int pieces = 0;
    // The callback is asked for pieces until it returns an empty one. Its second call runs the
    // sweep while the temporary already exists and is still open, and then ends the write.
    WriteFileAtomicallyInPieces(dir.file("PlayHistory.vlh"), [&]() -> QByteArrayView {
        if (++pieces == 1)
            return "history";
        removed_during_write = RemoveAtomicSaveLeftoversIn(dir.path());
        return {};
    });
    EXPECT_EQ(dir.read("PlayHistory.vlh"), "history");
    // The running write's temporary would carry the target's name, so no removed path may contain
    // it.
    for (const QString& removed : removed_during_write)
        EXPECT_FALSE(removed.contains("PlayHistory.vlh")) << removed.toStdString();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removed_during_write.contains(dir.file(c.name)), c.removed);
        EXPECT_EQ(QFileInfo::exists(dir.file(c.name)), !c.removed);
    }
    EXPECT_TRUE(QFileInfo(dir.file(".folder.tmp-abc123")).isDir());
    // The link points at a "notes" that was never created, so an existence check, which follows
    // links, would say false even though the link is there.
    EXPECT_TRUE(QFileInfo(dir.file(".link.tmp-abc123")).isSymLink());
    // The target's name is recovered only when the mark asked for is the one in the name;
    // otherwise the result is empty. This keeps the two kinds of temporary apart.
    EXPECT_EQ(AtomicSaveTarget(u".x.mp3.velorand-tag-abc123", kTagWriteMark), "x.mp3");
    EXPECT_EQ(AtomicSaveTarget(u".x.mp3.tmp-abc123", kTagWriteMark), "");
}

TEST(AtomicFileTest, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
    ScratchDir dir;
    QDir(dir.path()).mkpath("store");
    const QString target = dir.write("store/Velorand.db", "old");
    // Owner-only permissions on the target let the check below tell whether the replacement took
    // them over through the link.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = dir.file("Velorand.db");
    ASSERT_TRUE(QFile::link("store/Velorand.db", link));  // relative, as users make them

    WriteFileAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.read("store/Velorand.db"), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(target) & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(FolderEntries(dir.file("store")), QStringList{"Velorand.db"});
    // The relative link is resolved against the folder it lies in, giving the full path of the
    // file in "store".
    EXPECT_EQ(AtomicWriteTarget(link), target);

    // A loop of links is refused, and nothing is written.
    ASSERT_TRUE(QFile::link(dir.file("b"), dir.file("a")));
    // Closes the loop: a points to b and b back to a, so following either never reaches a file.
    ASSERT_TRUE(QFile::link(dir.file("a"), dir.file("b")));
    EXPECT_THROW(WriteFileAtomically(dir.file("a"), "x"), FileError);
    EXPECT_TRUE(QFileInfo(dir.file("a")).isSymLink());
}

// Descriptors of this process open on a file that was at path and is gone.
int OpenOnReplaced(const QString& path) {
    // Linux shows an open descriptor of an unlinked file as its old path plus " (deleted)". The
    // canonical path is needed because the kernel reports paths with links resolved, and a file
    // must exist at path for it to be found.
    const QString gone = QFileInfo(path).canonicalFilePath() + " (deleted)";
    int count = 0;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget("/proc/self/fd/" + fd) == gone;
    return count;
}

TEST(AtomicFileTest, ALargeFileIsWrittenWholeAndTheFileItReplacedIsLetGo) {
    ScratchDir dir;
    const QString path = dir.file("Velorand.db");
    // Sizes that end inside a piece of the write.
    QByteArray first(9 << 20, Qt::Uninitialized), second((9 << 20) + 3, Qt::Uninitialized);
    // The two patterns differ at every index: (13i + 1) - 7i is 6i + 1, which is odd and so never
    // 0 modulo 256. A single stale byte of the first content would be seen.
    for (qsizetype i = 0; i < second.size(); ++i) {
        if (i < first.size())
            first[i] = char(i * 7);
        second[i] = char(i * 13 + 1);
    }
    WriteFileAtomically(path, first);
    EXPECT_EQ(dir.read("Velorand.db"), first);
    // In pieces of every size, the same bytes.
    const qsizetype cuts[] = {0, 1, 5 << 20, second.size()};
    int next = 0;
    WriteFileAtomicallyInPieces(path, [&]() -> QByteArrayView {
        // Four cuts make three pieces, so the call made when next is 3 returns the empty piece
        // that ends the write.
        if (next == int(std::size(cuts)) - 1)
            return {};
        ++next;
        return QByteArrayView(second).sliced(cuts[next - 1], cuts[next] - cuts[next - 1]);
    });
    EXPECT_EQ(dir.read("Velorand.db"), second);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Velorand.db"});
    // A piece that cannot be made leaves the file as it was.
    int calls = 0;
    // The first piece is accepted before the second call throws, so the write is abandoned
    // halfway. The callback's own exception must come through unchanged, not wrapped in a
    // FileError.
    EXPECT_THROW(WriteFileAtomicallyInPieces(path,
                                             [&]() -> QByteArrayView {
                                                 if (++calls > 1)
                                                     throw std::bad_alloc();
                                                 return first;
                                             }),
                 std::bad_alloc);
    EXPECT_EQ(dir.read("Velorand.db"), second);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Velorand.db"});
    // The replaced file may be let go a little after the write returns, so the test polls for up
    // to ten seconds. The final check still fails if a descriptor stays open.
    const QDeadlineTimer deadline(10000);
    while (OpenOnReplaced(path) > 0 && !deadline.hasExpired())
        std::this_thread::yield();
    EXPECT_EQ(OpenOnReplaced(path), 0);
}

}  // namespace
