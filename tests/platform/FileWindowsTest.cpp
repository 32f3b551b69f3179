#include "platform/FileReadAhead.h"
#include "platform/FileWindows.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Every read gives the bytes of the file, wherever it falls: in a window,
// between them, across a window's edge, past the end.
TEST(FileWindowsTest, ReadsGiveTheFileBytesWhereverTheyFall) {
    constexpr qint64 head = FileWindows::kHeadSize, tail = FileWindows::kTailSize;
    const struct Case {
        qint64 size, position, length;
    } cases[] = {
        {0, 0, 10},
        {100, 0, 100},
        {100, 90, 50},
        {head + 10, head - 4, 8},              // head and tail meet
        {head + tail + 1, head - 2, 4},        // one byte between the windows
        {300000, 0, 10},
        {300000, head - 3, 10},                // across the head's edge
        {300000, 150000, 40000},               // beyond both windows
        {300000, 150000 + 39000, 2000},        // from the spill on
        {300000, 300000 - tail - 5, 10},       // across the tail's edge
        {300000, 300000 - 128, 128},
        {300000, 299990, 100},
        {300000, 10, head + 20000},            // longer than a window
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.length << " at " << c.position);
        const QByteArray bytes = Pattern(c.size);
        const QString path = dir.write("file.bin", bytes);
        FileWindows file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.size(), c.size);
        ASSERT_TRUE(file.seek(c.position));
        EXPECT_EQ(file.read(c.length), bytes.mid(c.position, c.length));
        // A second read at the start still comes from the head.
        ASSERT_TRUE(file.seek(0));
        EXPECT_EQ(file.read(16), bytes.left(16));
    }
}

TEST(FileWindowsTest, OpensOnlyRegularFilesItCanRead) {
    ScratchDir dir;
    FileWindows file;
    EXPECT_FALSE(file.Open(dir.file("missing.mp3")));
    EXPECT_FALSE(file.Open(dir.path()));
    EXPECT_FALSE(file.isOpen());
    const QString path = dir.write("a.mp3", "abc");
    QFile::setPermissions(path, QFile::ReadOwner);
    ASSERT_TRUE(file.Open(path));
    EXPECT_FALSE(file.OwnerWritable());
    EXPECT_EQ(file.Facts().st_mtim.tv_sec, QFileInfo(path).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(file.readAll(), QByteArray("abc"));
}

qsizetype OpenDescriptors() {
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

// Files read ahead, taken in order, read as the file itself does: more files than
// the read-ahead holds, one larger than the head (read beyond the windows after the
// hand-over), and one missing, which the caller then fails to open as well.
TEST(FileReadAheadTest, HandsOverEachFileAsOpeningItWouldRead) {
    ScratchDir dir;
    QStringList paths;
    QList<QByteArray> contents;
    const qsizetype count = 3 * FileReadAhead::kDepth + 5;
    for (qsizetype i = 0; i < count; ++i) {
        contents.append(Pattern(i == 7 ? 200000 : 100 + i));
        paths.append(i == 11 ? dir.file("missing.mp3") : dir.write(QString("f%1.mp3").arg(i), contents.last()));
    }
    const qsizetype descriptors = OpenDescriptors();
    {
        FileReadAhead ahead(paths);
        FileWindows file;
        for (qsizetype i = 0; i < count; ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            if (i == 11) {
                EXPECT_FALSE(ahead.Take(paths[i], file));
                EXPECT_FALSE(file.isOpen());
                continue;
            }
            ASSERT_TRUE(ahead.Take(paths[i], file));
            EXPECT_EQ(file.size(), contents[i].size());
            EXPECT_EQ(file.Facts().st_mtim.tv_sec, QFileInfo(paths[i]).lastModified().toSecsSinceEpoch());
            ASSERT_TRUE(file.seek(contents[i].size() / 2));
            EXPECT_EQ(file.readAll(), contents[i].mid(contents[i].size() / 2));
            ahead.GiveBack(file);
            EXPECT_FALSE(file.isOpen());
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(FileReadAheadTest, FilesNotAskedForAreDroppedAndOthersRefused) {
    ScratchDir dir;
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(dir.write(QString("f%1.mp3").arg(i), QByteArray::number(i)));
    const QString other = dir.write("other.mp3", "other");
    const qsizetype descriptors = OpenDescriptors();
    {
        FileReadAhead ahead(paths);
        FileWindows file;
        EXPECT_FALSE(ahead.Take(other, file));
        ASSERT_TRUE(ahead.Take(paths[4], file));
        EXPECT_EQ(file.readAll(), "4");
        // The files before it are gone; the ones after it are still there.
        file.close();
        EXPECT_FALSE(ahead.Take(paths[2], file));
        ASSERT_TRUE(ahead.Take(paths[5], file));
        EXPECT_EQ(file.readAll(), "5");
        file.close();
        // The rest is never taken: destroying closes it.
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

} // namespace
