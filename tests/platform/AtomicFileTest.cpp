#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList FolderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFileTest, CreatesAndReplacesWithoutLeavingTemporaries) {
    ScratchDir dir;
    const QString path = dir.file("Velorand.ini");
    WriteFileAtomically(path, "first");
    EXPECT_EQ(dir.read("Velorand.ini"), QByteArray("first"));

    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFile::Permissions not_user = QFile::Permissions(0x7077);  // the user bits mirror the owner's
    QFile::setPermissions(path, mode);
    const QByteArray binary("a\0b\r\n", 5);
    WriteFileAtomically(path, binary);
    EXPECT_EQ(dir.read("Velorand.ini"), binary);
    EXPECT_EQ(QFile::permissions(path) & not_user, mode);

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
    const Case cases[] = {
        {"missing folder", dir.file("no/such/folder/file.txt")},
        {"target is a folder", dir.file("folder")},
        {"folder is a file", dir.file("keep.txt/file.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WriteFileAtomically(c.path, "new");
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.path);
            EXPECT_FALSE(error.reason().isEmpty());
        }
        EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"folder", "keep.txt"}));
        EXPECT_EQ(FolderEntries(dir.file("folder")), QStringList{"inner.txt"});
        EXPECT_EQ(dir.read("keep.txt"), QByteArray("old"));
    }
}

}  // namespace
