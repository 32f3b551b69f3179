#include "platform/FolderListingAhead.h"
#include "support/ScratchDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>

namespace {

QStringList Described(const FolderListing& listing) {
    QStringList lines;
    for (const FolderEntry& entry : listing.entries)
        lines.append(QString("%1 folder=%2 looked=%3 error=%4 modified=%5")
                         .arg(entry.name)
                         .arg(entry.is_folder)
                         .arg(entry.looked_at)
                         .arg(entry.look_error)
                         .arg(entry.modified));
    lines.sort();
    return lines;
}

// Whoever lists a folder, the walk gets what ListFolder gives, and its own enter
// decides about each folder as it takes it, in its order.
TEST(FolderListingAheadTest, GivesWhatListingTheFolderHereGives) {
    ScratchDir scratch;
    QStringList folders;
    for (int i = 0; i < 40; ++i) {
        const QString folder = QString("F%1").arg(i, 2, 10, QChar('0'));
        scratch.write(folder + "/a.mp3", "x");
        scratch.write(folder + "/notes.txt", "x");
        QDir().mkpath(scratch.file(folder + "/Sub"));
        folders.append(scratch.file(folder));
    }
    // F05 is reached twice: the second time it must be refused, as ListFolder would.
    ASSERT_TRUE(QFile::link(folders[5], scratch.file("Again")));
    const QString again = scratch.file("Again");
    const QString missing = scratch.file("Missing");

    std::set<std::pair<quint64, quint64>> entered;
    FolderWalkStep step;
    step.enter = [&entered](const FolderIdentity& identity) { return entered.insert({identity.device, identity.inode}).second; };
    step.look_at = [](const QString& name) { return name.endsWith(".mp3"); };
    FolderListingAhead ahead(step);
    QStringList order = folders;
    order.insert(10, again);
    order.insert(20, missing);
    QStringList expected(order.rbegin(), order.rend());
    ahead.Expect(expected);

    FolderWalkStep plain = step;
    plain.enter = {};
    for (const QString& folder : order) {
        SCOPED_TRACE(folder.toStdString());
        const std::optional<FolderListing> listed = ahead.Take(folder, true);
        if (folder == again) {
            EXPECT_FALSE(listed);
            continue;
        }
        ASSERT_TRUE(listed);
        const FolderListing here = *ListFolder(folder, plain);
        EXPECT_EQ(listed->readable, here.readable);
        EXPECT_EQ(listed->error, here.error);
        EXPECT_EQ(Described(*listed), Described(here));
    }
    // A folder never named ahead is listed when asked for.
    const std::optional<FolderListing> other = ahead.Take(folders[3] + "/Sub", false);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->readable);
    EXPECT_TRUE(other->entries.isEmpty());
}

} // namespace
