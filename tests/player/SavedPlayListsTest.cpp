#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "support/ScriptedMessageDialog.h"
#include "library/TempMessages.h"
#include "player/PlayList.h"
#include "player/RandomSource.h"
#include "player/SavedPlayListFile.h"
#include "player/SavedPlayLists.h"
#include "PlayListFakes.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Only counts the calls. That is enough to see that a loaded list resets the history position and
// starts the next track, without anything playing.
class FakeSavedListsHost : public SavedPlayListsHost {
public:
    int history_resets = 0;
    int nexts = 0;
    void ResetHistoryPosition() override { ++history_resets; }
    void NextBtnClick() override { ++nexts; }
};

class SavedPlayListsTest : public ::testing::Test {
protected:
    SavedPlayListsTest()
        : db(status_view), tracks(db), list(db, tracks, player, scratch.path()),
          saved(db, list, tracks, player, host, dialog, random, scratch.path()) {
        // The tests append records directly to the database and open none from disk, so the open
        // state is set by hand.
        db.State().DatabaseOpen = true;
        ClearTempMessage();
    }
    ~SavedPlayListsTest() override { ClearTempMessage(); }

    // n tracks whose files exist in "music", keyed as the library keys them; 61 s each.
    void MakeTracks(int n) {
        // This empties the library but not paths and keys. A second call in one test would add to
        // them, and their indexes would no longer match the library rows.
        db.ClearTable();
        for (int i = 0; i < n; ++i) {
            const QString path = scratch.write(QString("music/Track %1.mp3").arg(i), "x");
            paths.append(path);
            keys.append(MakeRecordKey(path, path));
            db.Records().Append(RecordLine({{Field::AlbumArtist, "Artist"},
                                            {Field::Track, QString("Title %1").arg(i)},
                                            {Field::DbKey, keys.last()},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, path},
                                            {Field::PlayTime, "61000"}}));
        }
        // The records were appended directly, so the index is built after the last one for lookups
        // by key to find them.
        db.RebuildKeyIndex();
    }
    // Both ends are included: 0 to 2 adds three rows.
    void AddToPlayList(int first, int last) { list.AddItemsToPlayList("View", first, last, 0); }
    QStringList PlayListKeys() const {
        QStringList result;
        for (const PlayListEntry& entry : list.Entries())
            result.append(entry.key);
        return result;
    }
    QStringList Captions() const {
        QStringList result;
        for (const SavedListLine& line : saved.Lines())
            result.append(line.caption);
        return result;
    }
    // Sets the file's time back so that tests need not wait for the clock. The file must be open
    // for its time to be set, and ReadWrite leaves its contents as they are.
    static void MakeOlder(const QString& path, int seconds) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
    }

    // Members are built in this order. The play list takes the database, tracks and player, and
    // the saved lists take the play list, host, dialog and random source too, so those two must
    // stay below what they refer to. They are then also destroyed before it.
    ScratchDir scratch;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    FakeTracks tracks;
    FakePlayer player;
    FakeSavedListsHost host;
    ScriptedMessageDialog dialog;
    // A fixed seed makes the random picks the same on every run.
    TwisterRandom random{11};
    PlayList list;
    SavedPlayLists saved;
    QStringList paths, keys;
};

TEST_F(SavedPlayListsTest, ASavedListIsListedAndLoadsBackWithItsSwitches) {
    MakeTracks(3);
    AddToPlayList(0, 2);
    player.repeat = true;
    saved.SaveUserPlayList(saved.ListPath("Party"));
    // Three tracks of 61 s make 183 s, shown as 3:03. Repeat is written as 1 because the player
    // had it on when the list was saved.
    EXPECT_EQ(scratch.read("Party.vll"),
              ("0\t3:03\t3\t1\t0\t\r\n" + keys.join("\r\n") + "\r\n").toUtf8());
    EXPECT_EQ(scratch.read("Party.m3u"), (paths.join("\r\n") + "\r\n").toUtf8());

    // Lines() is filled from the folder here, and SavedListClick below takes a row of that
    // listing.
    saved.GetSavedPlayLists();
    ASSERT_EQ(saved.Lines().size(), 1);
    EXPECT_EQ(saved.Lines()[0].caption, "Party");
    EXPECT_EQ(saved.Lines()[0].tracks, "3");
    EXPECT_EQ(saved.Lines()[0].time, "3:03");

    // Both switches are set opposite to the saved ones, so the load must be seen to change each of
    // them.
    player.repeat = false;
    player.shuffle = true;
    saved.SavedListClick(0);
    EXPECT_EQ(saved.SelectedListName, "Party");
    saved.LoadBtnClick();
    EXPECT_EQ(PlayListKeys(), keys) << "the list replaced the play list";
    EXPECT_TRUE(player.repeat);
    EXPECT_FALSE(player.shuffle) << "an empty play list takes the list's switches";
    EXPECT_TRUE(list.ResetCurrentEntry);
    EXPECT_FALSE(list.EndOfPlayList);
    EXPECT_EQ(list.Entries()[2].seq_no, "3");
    EXPECT_EQ(host.history_resets, 1);
    EXPECT_EQ(host.nexts, 1) << "the new list starts at once";
    EXPECT_EQ(TheTempMessages().Text(), "Replaced playlist with \" Party \"");

    player.repeat = false;
    // Adding the same list again appends its three tracks to the three already there; duplicates
    // are not filtered out.
    saved.AddToBtnClick();
    EXPECT_EQ(list.Count(), 6);
    EXPECT_FALSE(player.repeat) << "adding to lines leaves the switches alone";
    EXPECT_EQ(TheTempMessages().Text(), "\" Party \"  added to playlist");
    EXPECT_TRUE(saved.PlayListAddMode);
}

TEST_F(SavedPlayListsTest, ListsAreImportedFromM3uFilesWithWhatMatchesTheLibrary) {
    MakeTracks(3);
    // Two of these entries match: the full path of track 0 and the relative path of track 2,
    // resolved from the list's own folder. The last entry has the file name of track 1 but another
    // folder, so it does not count. Two tracks of 61 s give the 2:02 expected below.
    const QByteArray m3u = "#EXTM3U\r\n#EXTINF:61,Artist - Title 0\r\n" + paths[0].toUtf8() +
                           "\r\n\r\nmusic/Track 2.mp3\r\nhttp://radio.example/live\r\n/gone/Track 1.mp3\r\n";
    scratch.write("Dropped.m3u", m3u);
    scratch.write("Strangers.m3u", "/gone/a.mp3\r\n# nothing here\r\n");
    saved.GetSavedPlayLists();
    EXPECT_EQ(Captions(), QStringList{"Dropped"}) << "a list with no known track is not made";
    EXPECT_FALSE(QFileInfo::exists(scratch.file("Strangers.vll")));
    EXPECT_EQ(scratch.read("Dropped.vll"), ("0\t2:02\t2\t0\t0\t\r\n" + keys[0] + "\r\n" + keys[2] + "\r\n").toUtf8());

    // An older ".vll" is replaced, a newer one kept.
    WriteSavedPlayList(scratch.file("Dropped.vll"), {"1:01", "1", true, true}, {keys[1]});
    EXPECT_FALSE(saved.ConvertM3UToVLL(scratch.file("Dropped.m3u")));
    MakeOlder(scratch.file("Dropped.vll"), 60);
    EXPECT_TRUE(saved.ConvertM3UToVLL(scratch.file("Dropped.m3u")));
    EXPECT_TRUE(scratch.read("Dropped.vll").startsWith("0\t2:02\t2\t0\t0\t\r\n"));
}

TEST_F(SavedPlayListsTest, LoadingCleansKeyLinesAndListingConvertsOldHeaders) {
    MakeTracks(2);
    const QString lower = keys[1].toLower();
    // The header has the older bars, one key ends in a tab and the other is in lower case, so the
    // listing and the load each have something to put right.
    scratch.write("Old.vll", ("0|2:02|2|0|1|\r\n" + keys[0] + "\t\r\n" + lower + "\r\n").toUtf8());
    saved.GetSavedPlayLists();
    EXPECT_EQ(scratch.read("Old.vll"), ("0\t2:02\t2\t0\t1\t\r\n" + keys[0] + "\t\r\n" + lower + "\r\n").toUtf8())
        << "only the header is converted by the listing";
    EXPECT_EQ(saved.Lines()[0].tracks, "2") << "the keys count as they clean";

    // Loading by name needs no selected row. Once the keys are read, the file is written back with
    // them cleaned, which the listing had left undone.
    saved.LoadUserPlayList("Old");
    EXPECT_EQ(PlayListKeys(), keys);
    EXPECT_TRUE(player.shuffle);
    EXPECT_EQ(scratch.read("Old.vll"), ("0\t2:02\t2\t0\t1\t\r\n" + keys.join("\r\n") + "\r\n").toUtf8());

    // A file not read whole is never written back.
    const QByteArray longer = "0\t1:00\t1\t0\t0\t\r\n" + keys[0].toLower().toUtf8() + "\r\n" +
                              QByteArray(MaxSavedPlayListLineBytes + 10, 'k') + "\r\n";
    scratch.write("Long.vll", longer);
    list.ClearPlayList();
    saved.LoadUserPlayList("Long");
    EXPECT_EQ(PlayListKeys(), QStringList{keys[0]});
    EXPECT_EQ(scratch.read("Long.vll"), longer);

    // A damaged header still gives its keys, with the reason to read; the file, old
    // separators and unclean keys included, is left as it is for the user.
    const QByteArray damaged = ("0|1:00\r\n" + keys[1].toLower() + "\t\r\n").toUtf8();
    scratch.write("Damaged.vll", damaged);
    saved.GetSavedPlayLists();
    EXPECT_EQ(scratch.read("Damaged.vll"), damaged) << "listing";
    saved.LoadUserPlayList("Damaged");
    EXPECT_EQ(scratch.read("Damaged.vll"), damaged) << "loading";
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(TheTempMessages().Text().contains("damaged header")) << TheTempMessages().Text().toStdString();
    // A name without a file leaves the play list as it was.
    saved.LoadUserPlayList("Missing");
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(SavedPlayListsTest, ALoadPastTheLimitPicksDistinctKeysAtRandom) {
    // With no tracks this just empties the table. The records below have no files, which a load by
    // key does not need.
    MakeTracks(0);
    QStringList lines;
    for (int i = 0; i < PlayListLimit + 300; ++i) {
        const QString key = QString("K%1").arg(i);
        lines.append(RecordLine({{Field::DbKey, key}, {Field::ViewMark, "1"}, {Field::PlayTime, "1000"}}));
    }
    for (const QString& line : lines)
        db.Records().Append(line);
    db.RebuildKeyIndex();
    // The last row is included, so this adds PlayListLimit - 200 entries and leaves room for 200.
    AddToPlayList(0, PlayListLimit - 201);
    QStringList file_keys;
    // These 500 keys are in the library and not yet in the play list. With the unknown one added
    // below, the file has 501 lines for 200 free places.
    for (int i = PlayListLimit - 200; i < PlayListLimit + 300; ++i)
        file_keys.append(QString("K%1").arg(i));
    file_keys.append("NOTINTHELIBRARY");
    WriteSavedPlayList(saved.ListPath("Big"), {"8:21", "501", false, false}, file_keys);

    saved.LoadUserPlayList("Big");
    ASSERT_EQ(list.Count(), PlayListLimit);
    // Skips the entries that were there before the load, leaving the 200 picked ones.
    const QStringList added = PlayListKeys().mid(PlayListLimit - 200);
    EXPECT_EQ(QSet<QString>(added.begin(), added.end()).size(), 200) << "no key twice";
    for (const QString& key : added)
        ASSERT_TRUE(file_keys.contains(key)) << key.toStdString();
    EXPECT_NE(added, file_keys.mid(0, 200)) << "picked, not taken in order";
    EXPECT_EQ(list.Entries().last().seq_no, QString::number(PlayListLimit));

    saved.LoadUserPlayList("Big");
    EXPECT_EQ(list.Count(), PlayListLimit);
    EXPECT_EQ(TheTempMessages().Text(), "Playlist is full - nothing added");
}

TEST_F(SavedPlayListsTest, SavingAsksOnlyBeforeOverwritingAnotherList) {
    MakeTracks(2);
    // Saving takes two steps: the first click opens the name box, and a second click or Enter
    // saves under the name in it. An empty play list stops at the first step.
    saved.SaveBtnClick();
    EXPECT_FALSE(saved.NameBoxShown()) << "nothing to save";
    AddToPlayList(0, 0);
    saved.SaveBtnClick();
    ASSERT_TRUE(saved.NameBoxShown());
    EXPECT_EQ(saved.NameBoxText(), "");
    // The outer spaces are trimmed, and the slash, colon and quotes each become a hyphen, so the
    // slash cannot lead into another folder.
    saved.SetNameBoxText("  One/Two: \"Best\"  ");
    saved.NameBoxEnter();
    EXPECT_FALSE(saved.NameBoxShown());
    EXPECT_EQ(Captions(), QStringList{"One-Two- -Best-"}) << "the name stays in the user folder";
    EXPECT_EQ(saved.Selected(), 0);

    saved.SavedListClick(0);
    AddToPlayList(1, 1);
    // The box opens with the selected list's name. Saving under that unchanged name counts as
    // updating the list, so nothing is asked.
    saved.SaveBtnClick();
    EXPECT_EQ(saved.NameBoxText(), "One-Two- -Best-");
    saved.SaveBtnClick();
    EXPECT_TRUE(dialog.Calls().isEmpty()) << "the selected list is overwritten without a question";
    EXPECT_EQ(saved.Lines()[0].tracks, "2");

    const struct {
        int answer;
        bool box_open, overwritten;
    } answers[] = {{DialogNo, true, false}, {DialogCancel, false, false}, {DialogYes, false, true}};
    // "Other" holds one key and the play list two, so the number of keys read back shows whether
    // it was overwritten. Yes must stay the last answer, since the two before it expect the single
    // key to be still there.
    WriteSavedPlayList(saved.ListPath("Other"), {"1:01", "1", false, false}, {keys[0]});
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        // The answer No leaves the box open for another name. It is closed here so that the next
        // click opens the box again and does not save at once.
        saved.SavePLEditExit();
        saved.SaveBtnClick();
        saved.SetNameBoxText("Other");
        // The dialog is asked during the click, so its answer has to be in place beforehand.
        dialog.Script({a.answer});
        saved.SaveBtnClick();
        EXPECT_EQ(dialog.Calls().last().text, "\" Other \" already exists. Overwrite it?");
        EXPECT_EQ(saved.NameBoxShown(), a.box_open);
        EXPECT_EQ(ReadSavedPlayList(saved.ListPath("Other")).key_lines.size(), a.overwritten ? 2 : 1);
    }
}

TEST_F(SavedPlayListsTest, RenamingAndDeletingMoveBothFiles) {
    MakeTracks(1);
    AddToPlayList(0, 0);
    for (const char* name : {"A", "B"})
        saved.SaveUserPlayList(saved.ListPath(name));
    saved.GetSavedPlayLists();
    saved.SavedListClick(0);
    saved.StartRenaming();
    ASSERT_TRUE(saved.SavedListRenaming);
    EXPECT_EQ(saved.NameBoxText(), "A");
    // A name already in use is refused with a message and no offer to overwrite, and the box stays
    // open so another can be typed.
    saved.SetNameBoxText("B");
    saved.NameBoxEnter();
    EXPECT_EQ(dialog.Calls().last().text, "Playlist \" B \" already exists. Use a different name");
    EXPECT_TRUE(saved.NameBoxShown());
    saved.SetNameBoxText("C");
    saved.NameBoxEnter();
    EXPECT_FALSE(saved.SavedListRenaming);
    EXPECT_EQ(Captions(), (QStringList{"B", "C"}));
    EXPECT_TRUE(QFileInfo::exists(scratch.file("C.m3u")));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("A.m3u")));

    // The listing is in name order, so after the renaming C is in row 1.
    saved.SavedListClick(1);
    saved.DeleteBtnClick();
    EXPECT_EQ(Captions(), QStringList{"B"});
    EXPECT_FALSE(QFileInfo::exists(scratch.file("C.vll")));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("C.m3u")));

    // The name is matched without regard to case. The count stays at 1 because the list replaces
    // the entry already there. A name that matches nothing returns false.
    EXPECT_TRUE(saved.PlaySavedPlayList("b"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(saved.PlaySavedPlayList("Nobody"));
}

}  // namespace
