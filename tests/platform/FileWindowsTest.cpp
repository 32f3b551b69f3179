#include "platform/FileWindows.h"
#include "support/ScratchDir.h"

#include <QFile>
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

} // namespace
