// Saves killed at the step that leaves their temporary (the file-size limit's signal
// stops the child that saves once the temporary holds a byte), then the program started
// again: the start clears its own folders of them, the scan clears a tag write's one
// beside its music file, and files of the user's stay.
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/MusicFileSearch.h"
#include "library/id3v2/FileEdits.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/PlayerSession.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/IniFile.h"
#include "player/DeckRig.h"
#include "player/SavedPlayListFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs save in a child process that the system kills at the temporary's second byte.
void KilledSave(const std::function<void()>& save) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit no_core{0, 0};
        const rlimit size{1, 1};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            save();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it wrote its temporary";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

QStringList Entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

class InterruptedSaveRunTest : public PlayingRunFixture {};

TEST_F(InterruptedSaveRunTest, TheNextStartAndScanRemoveWhatKilledSavesLeftAndNothingElse) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 2))});
    // Files of the user's that merely look like leftovers.
    const QStringList own = {"notes.txt", ".CategoryList.txt.bak", "CategoryList.txt.tmp-abc123",
                             ".CategoryList.txt.tmp-abc1234", ".x.mp3.velorand-tag-abc12"};
    for (const QString& name : own)
        WriteUserFile(name, "mine");
    QDir().mkpath(scratch_.file("Music"));
    const QString music = scratch_.write("Music/x.mp3", QByteArray(4000, 'a'));
    const QStringList music_own = {".x.mp3.tmp-abc123", "x.mp3.AbC123", ".y.mp3.velorand-tag-abc123"};
    for (const QString& name : music_own)
        scratch_.write("Music/" + name, "mine");

    auto run = StartPlayingRun();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    PlayerSession& session = run->Player()->Session();
    const QString user = program_ + "/User Files";
    const struct {
        const char* leftover_of;
        std::function<void()> save;
    } saves[] = {
        {"CategoryList.txt", [&] { SaveCategoryNames(user, {"Rock\t=00", "Jazz\t=01"}); }},
        {"PlayHistory.vlh", [&] { session.SavePlayHistory(); }},
        {"Restart Playlist.vrl", [&] { session.List.SaveCurrentPlayList(); }},
        {"05 Morning.vll", [&] { WriteSavedPlayList(UserFile("05 Morning.vll"), {"0:01", "1", false, false}, {"k0"}); }},
        {"Velorand.ini", [&] { IniFile(UserFile("Velorand.ini")).WriteString("Volume", "WinWavVol", "100"); }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.leftover_of);
        const QStringList before = Entries(user);
        KilledSave(s.save);
        QStringList added = Entries(user);
        for (const QString& name : before)
            added.removeAll(name);
        ASSERT_EQ(added.size(), 1);
        EXPECT_TRUE(added[0].startsWith("." + QString(s.leftover_of) + ".tmp-")) << added[0].toStdString();
    }
    // A tag write that replaces the file: its temporary stands beside the music file.
    KilledSave([&] { ApplyFileEdits(music, {{0, 4, "ID3!"}, {3000, 4, "more bytes"}}); });
    const QStringList music_entries = Entries(scratch_.file("Music"));
    ASSERT_EQ(music_entries.size(), music_own.size() + 2);
    EXPECT_EQ(scratch_.read("Music/x.mp3"), QByteArray(4000, 'a')) << "the music file is whole";
    PowerDown(*run);
    run.reset();

    run = StartPlayingRun();
    QStringList left = Entries(user).filter(QRegularExpression(R"(^\..*\.tmp-[A-Za-z0-9]{6}$)"));
    left.removeAll(".CategoryList.txt.tmp-abc1234");
    EXPECT_EQ(left, QStringList()) << "the start removes every leftover of its own folder";
    for (const QString& name : own)
        EXPECT_EQ(ReadUserFile(name), "mine") << name.toStdString();
    FlushEventLog();
    EXPECT_EQ(QString::fromUtf8(ReadUserFile("EventLog.txt")).count("Removed the unfinished save "),
              qsizetype(std::size(saves)));

    const MusicFileSearchResult found = SearchMusicFiles(scratch_.file("Music"), {});
    EXPECT_EQ(found.files[0], QStringList{music});
    QStringList expected = music_own;
    expected.append("x.mp3");
    expected.sort();
    EXPECT_EQ(Entries(scratch_.file("Music")), expected) << "the scan removes the tag write's temporary only";
    PowerDown(*run);
}

}  // namespace
