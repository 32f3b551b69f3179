/*
 * Checks that a path counts as available when it names an existing file, not a folder, by an
 * absolute path on a drive that the table holds and reports ready. Each test fills a
 * FakeDriveTable, makes it current with ScopedDriveTable and then asks FileAvailable about real
 * files in a scratch folder.
 */
#include "platform/FileAvailable.h"

#include "support/FakeDriveTable.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(FileAvailable, NeedsAReadyDriveAndAnExistingFile) {
    ScratchDir scratch;
    const QString file = scratch.write("Music/a.mp3", "x");
    // A folder with a music file's name, which a test of mere existence or of the ending would
    // accept.
    QDir().mkpath(scratch.file("Folder.mp3"));
    const QString mount = scratch.path();

    struct Case {
        const char* name;
        DriveType type;
        bool mounted;
        bool ready;
        QString path;
        bool available;
    } cases[] = {
        {"fixed", DriveType::Fixed, true, true, file, true},
        {"network", DriveType::Network, true, true, file, true},
        {"removable", DriveType::Removable, true, true, file, true},
        {"cd-rom", DriveType::CdRom, true, true, file, true},
        {"drive not ready", DriveType::Network, true, false, file, false},
        {"no drive holds it", DriveType::Fixed, false, true, file, false},
        {"missing file", DriveType::Fixed, true, true, scratch.file("Music/b.mp3"), false},
        {"folder", DriveType::Fixed, true, true, scratch.file("Folder.mp3"), false},
        {"relative path", DriveType::Fixed, true, true, "Music/a.mp3", false},
        {"empty path", DriveType::Fixed, true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDriveTable table;
        if (c.mounted) {
            table.Add(mount, c.type);
            table.SetReady(mount, c.ready);
        }
        ScopedDriveTable scoped(table);
        EXPECT_EQ(FileAvailable(c.path), c.available);
    }
}

TEST(FileAvailable, UsesTheDriveThePathLiesOn) {
    ScratchDir scratch;
    const QString file = scratch.write("Inner/a.mp3", "x");
    FakeDriveTable table;
    table.Add(scratch.path(), DriveType::Fixed);
    // Both mounts lie on the file's path, and the deeper one must decide: Inner is not ready, so
    // the file is unavailable whatever the outer drive says.
    table.Add(scratch.file("Inner"), DriveType::CdRom);
    table.SetReady(scratch.file("Inner"), false);
    ScopedDriveTable scoped(table);
    EXPECT_FALSE(FileAvailable(file));
    // The table changes while it is current, so an answer remembered from the first call would be
    // wrong.
    table.SetReady(scratch.file("Inner"), true);
    EXPECT_TRUE(FileAvailable(file));
}

} // namespace
