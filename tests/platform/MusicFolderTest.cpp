/*
 * Checks that UserMusicFolder takes the answer of the desktop's program when it is an absolute
 * path, and otherwise falls back to Music in the home folder.
 */
#include "platform/MusicFolder.h"
#include "support/ScratchDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A stand-in for the desktop's program: a script that answers with its argument checked.
QString WriteProgram(const ScratchDir& dir, const QByteArray& body) {
    const QString path = dir.write("xdg-user-dir", "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(MusicFolderTest, TheDesktopsAnswerWhenItIsAPathElseMusicInTheHomeFolder) {
    ScratchDir dir;
    const QString home = dir.file("home");
    // The first script answers only when asked for MUSIC, and the slash at the end of its answer
    // must be dropped. The last one prints a usable path but exits with 1, so the exit status
    // counts as well as the text.
    const struct {
        const char* name;
        QByteArray body;  // empty: no program
        QString folder;
    } cases[] = {
        {"the desktop's music folder", "[ \"$1\" = MUSIC ] && echo '/data/My Music/' || exit 3", "/data/My Music"},
        {"no program", "", home + "/Music"},
        {"a relative answer", "echo Music", home + "/Music"},
        {"an empty answer", "echo", home + "/Music"},
        {"the program fails", "echo /data/Music; exit 1", home + "/Music"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = c.body.isEmpty() ? QString() : WriteProgram(dir, c.body);
        EXPECT_EQ(UserMusicFolder(program, home), c.folder);
    }
}

}  // namespace
