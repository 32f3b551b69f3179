/*
 * Checks which path a shortcut resolves to and when resolving it also changes the shortcut file.
 * Each case builds a fresh scratch folder with fake drives, writes the target files and a
 * serialized link, and may then change the drives before calling Dereference. The link is loaded
 * again afterwards, since the returned path alone does not show whether the file was rewritten.
 */
#include "library/Dereference.h"

#include "QtPrinters.h"
#include "support/FakeDriveTable.h"
#include "platform/ShellLink.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QDateTime kLinkTime = QDateTime(QDate(2004, 5, 6), QTime(7, 8, 10));

// A scratch folder that is a fixed disk, with a "stick" folder that is the removable
// volume "MUSIC", and a shortcut "Links/a.mp3.lnk" carrying an old modification time.
struct Scene {
    // The order of these members matters: scoped refers to drives, so drives must be constructed
    // before it and destroyed after it.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped{drives};

    Scene() {
        drives.Add(scratch.path(), DriveType::Fixed, "", 0xAAAA0001);
        // The stick's mount point lies inside the fixed disk's folder, so a path such as
        // "stick/Music/a.mp3" lies under both entries.
        drives.Add(scratch.file("stick"), DriveType::Removable, "MUSIC", 0x1234ABCD);
        QDir().mkpath(scratch.file("stick"));
    }
    QString WriteLink(const QByteArray& bytes) const {
        const QString path = scratch.write("Links/a.mp3.lnk", bytes);
        QFile file(path);
        // Append opens the file without truncating it, so the link's bytes survive while the time
        // is set. The time is set after the write, which would otherwise replace it with the
        // current one.
        EXPECT_TRUE(file.open(QIODevice::Append) && file.setFileTime(kLinkTime, QFileDevice::FileModificationTime));
        return path;
    }
};

TEST(Dereference, PathsThatAreNotShortcutsOrCannotBeReadComeBackAsTheyAre) {
    Scene scene;
    // The list covers a plain file, missing files with and without the link ending, and existing
    // links whose content is not a link or is empty. The upper-case ending belongs to a file with
    // unusable content.
    const QStringList paths = {scene.scratch.write("a.mp3", "audio"), scene.scratch.file("missing.mp3"),
                               scene.scratch.file("missing.mp3.lnk"), scene.scratch.write("bad.mp3.LNK", "no link"),
                               scene.scratch.write("empty.lnk", "")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Dereference(path), path);
    }
}

TEST(Dereference, ResolvesAndRewritesOnlyWhenTheTargetMoved) {
    using Change = std::function<void(Scene&)>;
    struct Case {
        const char* name;
        const char* stored;   // the link's stored path; "@" stands for the scratch folder
        bool stick_volume;    // the link's volume is the stick's (else none that matches)
        const char* relative; // the link's relative path
        QStringList files;    // files present, under the scratch folder
        Change change;        // done to the drives before resolving
        const char* result;   // "@" stands for the scratch folder
        // True in the cases where the stored target cannot be reached but the file turns up
        // through the relative path or beside the link. Finding nothing, or finding a copy while
        // the stored target still exists, leaves the link alone.
        bool rewritten;
    };
    const Case cases[] = {
        {"stored target present", "@/Music/a.mp3", false, "", {"Music/a.mp3"}, {}, "@/Music/a.mp3", false},
        {"relative and stored both present: relative first, link kept", "@/Music/a.mp3", false,
         "..\\Copy\\a.mp3", {"Music/a.mp3", "Copy/a.mp3"}, {}, "@/Copy/a.mp3", false},
        {"windows link mapped onto its volume", "E:\\Music\\a.mp3", true, "", {"stick/Music/a.mp3"}, {},
         "@/stick/Music/a.mp3", false},
        {"volume back under another mount point", "E:\\Music\\a.mp3", true, "", {"other/Music/a.mp3"},
         [](Scene& s) {
             // The same volume goes offline at "stick" and returns at "other", so "E:\Music\a.mp3"
             // must resolve to "other/Music/a.mp3". The volume's identity decides, not its former
             // mount point.
             s.drives.TakeOffline(s.scratch.file("stick"));
             s.drives.BringBack(s.scratch.file("stick"), s.scratch.file("other"));
         },
         "@/other/Music/a.mp3", false},
        {"network drive counts as available", "@/stick/Music/a.mp3", false, "", {"stick/Music/a.mp3", "Links/a.mp3"},
         [](Scene& s) { s.drives.Add(s.scratch.file("stick"), DriveType::Network); }, "@/stick/Music/a.mp3", false},
        {"moved: found through the relative path", "@/Old/a.mp3", false, "..\\New\\a.mp3", {"New/a.mp3"}, {},
         "@/New/a.mp3", true},
        {"moved: found beside the link", "@/Old/a.mp3", false, "", {"Links/a.mp3"}, {}, "@/Links/a.mp3", true},
        {"windows link, volume gone, file beside the link", "E:\\Old\\a.mp3", true, "..\\Gone\\a.mp3",
         {"Links/a.mp3"}, [](Scene& s) { s.drives.TakeOffline(s.scratch.file("stick")); }, "@/Links/a.mp3", true},
        {"found nowhere: stale target", "@/Old/a.mp3", false, "..\\Gone\\a.mp3", {}, {}, "@/Old/a.mp3", false},
        {"volume offline: the stored windows path", "E:\\Music\\a.mp3", true, "", {"stick/Music/a.mp3"},
         [](Scene& s) { s.drives.TakeOffline(s.scratch.file("stick")); }, "E:\\Music\\a.mp3", false},
        {"drive not ready: stale target", "@/stick/Music/a.mp3", false, "", {"stick/Music/a.mp3"},
         [](Scene& s) { s.drives.SetReady(s.scratch.file("stick"), false); }, "@/stick/Music/a.mp3", false},
        {"no stored target, nothing found: the link itself", "", false, "", {}, {}, "@/Links/a.mp3.lnk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps files and drive changes from leaking into the next one.
        Scene scene;
        const auto expand = [&](const char* text) { return QString(text).replace("@", scene.scratch.path()); };
        ShellLink link;
        link.local_base_path = expand(c.stored);
        link.has_volume = true;
        // The link has volume data in every case; only the label and serial vary. Serial 0 belongs
        // to neither drive in the scene, so such a link matches no volume.
        link.volume_label = c.stick_volume ? "MUSIC" : "";
        link.volume_serial = c.stick_volume ? 0x1234ABCD : 0;
        link.relative_path = c.relative;
        link.name = "kept";
        for (const QString& file : c.files)
            scene.scratch.write(file, "audio");
        const QString link_path = scene.WriteLink(link.Serialize());
        // An empty function tests false, so cases with {} skip this. The change comes after the
        // files are written, so an offline or unready drive still has its file on disk, and only
        // the drive table can make it unavailable.
        if (c.change)
            c.change(scene);

        const QString result = Dereference(link_path);
        EXPECT_EQ(result, expand(c.result));

        // This holds for rewritten links too, so a rewrite has to put the old modification time
        // back.
        EXPECT_EQ(QFileInfo(link_path).lastModified(), kLinkTime) << "the link's time is part of the record key";
        const ShellLink after = ShellLink::Load(link_path);
        // Both the stored path and the relative path must lead to the new target, and an unrelated
        // field such as the name must survive. For a link moved to "New/a.mp3", resolving again
        // must give that same path.
        if (c.rewritten) {
            EXPECT_EQ(after.StoredPath(), result);
            EXPECT_EQ(after.RelativeTarget(link_path), result);
            EXPECT_EQ(after.name, "kept");
            EXPECT_EQ(Dereference(link_path), result) << "a second pass finds the new target";
        } else {
            EXPECT_EQ(after, link) << "the link is not rewritten";
        }
    }
}

} // namespace
