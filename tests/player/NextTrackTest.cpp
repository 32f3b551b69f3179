/*
 * Runs the next-track choice against a real library, volume list and play list, with the player,
 * the drives and the window replaced by fakes. Tests fill the library and the list with SetTracks,
 * ask for tracks with NextKey, and compare the returned keys with the marks on the list lines.
 * Waiting costs no real time: the fake host only adds up the milliseconds it is asked to wait, and
 * on that clock it runs the countdowns, disc changes and Escape. Messages are logged with the
 * simulated second they came at.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "support/FakeDriveTable.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"
#include "PlayListFakes.h"
#include "library/QtPrinters.h"
#include "support/ScratchDir.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Where a test track lies.
enum class On { Disk, DiskNoFile, Cd, CdCached, Gone };

class FakeHost : public NextTrackHost {
public:
    // Messages, selection changes and cache requests share this one list, so tests can check their
    // order relative to each other.
    QStringList events;
    bool ok_to_cache = false;
    int wait_ms = 0;
    // Actions at a time of the wait, in ms from its start.
    std::map<int, std::function<void()>> at;
    // One housekeeping second, called every 1000 ms of waiting.
    std::function<void()> one_second;

    void ShowShortMessage(ShortMessage which) override {
        // Indexed by the enum's value, so the order here must match the order of ShortMessage.
        static const char* names[] = {"Test Play", "Tracklist Direct", "Playlist", "Previous Track"};
        events.append(names[int(which)]);
    }
    bool PlayListEnabled() const override { return true; }
    bool OkToCache(int) const override { return ok_to_cache; }
    void CacheFileWaiting(int row) override { events.append(QString("cache %1").arg(row)); }
    void WaitWithMessages(int milliseconds) override {
        ASSERT_LT(wait_ms, 600000) << "the wait does not end";
        wait_ms += milliseconds;
        // The countdowns run before the action planned for the same moment. They are reached only
        // if the steps land exactly on whole seconds.
        if (wait_ms % 1000 == 0 && one_second) one_second();
        // The lookup is exact: an action runs only if the sum of the wait steps hits its key, so
        // keys must be multiples of the step.
        const auto it = at.find(wait_ms);
        if (it != at.end()) it->second();
    }
};

// Records the insert messages with the second of the wait they came at.
class MessageLog : public TempMessageView {
public:
    explicit MessageLog(const FakeHost& host) : host_(host) {}
    QStringList shown;
    int Tag() const override { return 8; }
    void SetFontIndex(int) override {}
    int LineHeight() const override { return 1; }
    int LabelHeight() const override { return 100; }
    void ShowMessage(const QString& text, Rgb, MsgAlign) override {
        // Whole seconds by integer division: a message at 5500 ms would be logged as "5 ...".
        shown.append(QString("%1 %2").arg(host_.wait_ms / 1000).arg(text));
    }
    void HideMessage() override {}
    void RepaintNow() override {}

private:
    const FakeHost& host_;
};

class NextTrackTest : public ::testing::Test {
protected:
    // The random source gets a fixed seed, so the shuffle tests draw the same numbers on each run.
    NextTrackTest()
        : scoped(drives), db(status_view), volumes(db), tracks(db), list(db, tracks, player, scratch.path()),
          random(11), choice(db, volumes, list, player, state, settings, host, random), messages(host) {
        db.State().DatabaseOpen = true;
        drives.Add(Disk(), DriveType::Fixed, "disk");
        drives.Add(Cd(), DriveType::CdRom, "jazz");
        volumes.PolledDrives = {Cd()};
        // Stands in for the once-a-second housekeeping. Without it neither countdown would move
        // during a simulated wait, and the wait limit would not run out.
        host.one_second = [this] {
            choice.CountInsertMessage();
            choice.CountWaitLimit();
        };
        TheTempMessages().SetView(&messages);
        // The play list's view, as the choice asks it.
        list.SetSelectionHandlers([this](int line) { host.events.append(QString("show %1").arg(line)); },
                                  [this] { host.events.append("unselect"); });
    }
    // The view is a member of this fixture, so the global message object must let go of it before
    // the members are destroyed.
    ~NextTrackTest() override { TheTempMessages().SetView(nullptr); }

    // The folder names here must agree with the "hd/" and "cd/" prefixes SetTracks uses when it
    // writes the files.
    QString Disk() const { return scratch.file("hd"); }
    QString Cd() const { return scratch.file("cd"); }

    // Adds records named by key, each in view, and then every record to the play list.
    void SetTracks(const std::vector<std::pair<QString, On>>& tracks_on) {
        db.ClearTable();
        for (const auto& [key, on] : tracks_on) {
            // A Gone key gets no record here, but the second loop below still gives it a line on
            // the list.
            if (on == On::Gone) continue;
            const bool disk = on == On::Disk || on == On::DiskNoFile;
            const QString path = (disk ? Disk() : Cd()) + "/" + key + ".mp3";
            // DiskNoFile leaves a record that points at a path where nothing exists.
            if (on != On::DiskNoFile) scratch.write((disk ? "hd/" : "cd/") + key + ".mp3", "mp3");
            db.Records().Append(RecordLine({{Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, path},
                                            {Field::PlayTime, "1000"},
                                            {Field::Online, "1"},
                                            {Field::DrvType, disk ? "3" : "5"},
                                            {Field::CacheDt, on == On::CdCached ? key + ".mp3" : QString()},
                                            {Field::VolLabel, disk ? "disk" : "jazz"}}));
        }
        // Done after the appends and before the list is filled, so that lookups by key find the
        // records just added.
        db.RebuildKeyIndex();
        volumes.MakeVolumeList();
        list.ClearPlayList();
        for (const auto& [key, on] : tracks_on) {
            // A key gone from the library stays on the list as a bare line.
            db.Records().Append(RecordLine({{Field::DbKey, key}, {Field::ViewMark, "1"}}));
            // The bare record is the last row, hence Count() - 1. It is removed again at once, so
            // the library keeps just the records of the first loop while the list has one line for
            // each key, in the order given.
            list.AddItemToPlayList(db.Records().Count() - 1);
            db.Records().Lines().removeLast();
        }
        list.InsertPlayListNumbers(0, -1);
        // A list that ended in an earlier run would otherwise carry that state over; with both
        // flags set the next choice starts afresh, which lets one test call SetTracks repeatedly.
        list.EndOfPlayList = false;
        list.ResetCurrentEntry = true;
    }
    void TakeCdOut() {
        drives.TakeOffline(Cd());
        volumes.UpdateDBVolumeStatus();
    }

    // Makes a real choice, so each call moves the list on. "-" covers both an unreachable line and
    // the end of the list; EndOfPlayList tells them apart.
    QString NextKey() {
        const int row = choice.GetNextTrackToPlay();
        return row < 0 ? QString("-") : GetField(db.Records().At(row), Field::DbKey);
    }
    // One character for each line in list order: "p>." means the first line was played, the second
    // is playing and the third is untouched.
    QString States() const {
        QString text;
        for (const PlayListEntry& entry : list.Entries())
            text += entry.state == PlayedState ? 'p' : entry.state == PlayingState ? '>' : '.';
        return text;
    }

    // Members are built in this order and destroyed in reverse. Later ones hold references to
    // earlier ones, such as the list to the database, the tracks and the player, so the order must
    // stay.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    LibraryVolumes volumes;
    FakeTracks tracks;
    FakePlayer player;
    PlayList list;
    PlayerState state;
    MainSettings settings;
    FakeHost host;
    TwisterRandom random;
    NextTrackChoice choice;
    MessageLog messages;
};

TEST_F(NextTrackTest, InOrderWalksTheListAndEndsOrRepeats) {
    struct Case {
        bool repeat;
        QStringList keys;
        QStringList states;  // after each choice
    };
    // Five choices on three lines go past the end both ways. Without repeat the fourth finds
    // nothing and turns the last playing mark into played, "ppp"; with repeat it clears the marks
    // and starts again at A, ">..".
    const Case cases[] = {
        {false, {"A", "B", "C", "-", "-"}, {">..", "p>.", "pp>", "ppp", "ppp"}},
        {true, {"A", "B", "C", "A", "B"}, {">..", "p>.", "pp>", ">..", "p>."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat ? "repeat" : "no repeat");
        SetTracks({{"A", On::Disk}, {"B", On::Disk}, {"C", On::Disk}});
        player.repeat = c.repeat;
        for (int i = 0; i < c.keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(NextKey(), c.keys[i]);
            EXPECT_EQ(States(), c.states[i]);
        }
        EXPECT_EQ(list.EndOfPlayList, !c.repeat);
    }
    // Lines added at the end: the first new one comes next.
    player.repeat = false;
    SetTracks({{"A", On::Disk}, {"B", On::Disk}});
    EXPECT_EQ(NextKey(), "A");
    EXPECT_EQ(NextKey(), "B");
    EXPECT_EQ(NextKey(), "-");
    // The list has already ended here. The added line is the third, so the choice must go on to
    // it, giving "pp>", and not return to the first A.
    list.AddItemsToPlayList("A", 0, 0, 1);
    EXPECT_EQ(NextKey(), "A");
    EXPECT_EQ(States(), "pp>");
}

TEST_F(NextTrackTest, ATrackFollowsExactlyWhenTheNextChoiceFindsOne) {
    const struct {
        const char* name;
        bool repeat;
        bool shuffle;
    } cases[] = {{"in order", false, false}, {"repeat", true, false}, {"shuffle", false, true},
                 {"shuffle and repeat", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTracks({{"A", On::Disk}, {"B", On::Disk}, {"C", On::Disk}});
        player.repeat = c.repeat;
        player.shuffle = c.shuffle;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // Asked before the choice it predicts, and compared with what that choice then
            // returns. Without repeat, the fourth and fifth rounds cover the answer "none".
            const bool follows = choice.NextTrackFollows();
            EXPECT_EQ(follows, NextKey() != "-");
        }
    }
    // A line chosen to play next follows the last one; an empty list has none.
    player.repeat = player.shuffle = false;
    SetTracks({{"A", On::Disk}, {"B", On::Disk}});
    NextKey();
    NextKey();
    EXPECT_FALSE(choice.NextTrackFollows());
    list.PendingEntry = 0;
    EXPECT_TRUE(choice.NextTrackFollows());
    SetTracks({});
    EXPECT_FALSE(choice.NextTrackFollows());
}

TEST_F(NextTrackTest, UnreachableLinesAreSkippedOneTickEach) {
    SetTracks({{"A", On::DiskNoFile}, {"X", On::Gone}, {"B", On::Disk}});
    // A call tries one line and returns even when that line fails, so this "-" stands for A and
    // the next for X. Only the fourth call reaches the end.
    EXPECT_EQ(NextKey(), "-");
    EXPECT_TRUE(messages.shown.isEmpty()) << "a missing file on a fixed disk asks nothing";
    EXPECT_EQ(NextKey(), "-");
    EXPECT_EQ(NextKey(), "B");
    EXPECT_EQ(NextKey(), "-");
    EXPECT_TRUE(list.EndOfPlayList);

    // Nothing is chosen while the time switch holds the player.
    SetTracks({{"A", On::Disk}});
    state.TimeSwitchAllows = false;
    EXPECT_EQ(NextKey(), "-");
    // The line keeps its unplayed mark, so the refused choice has not used it up.
    EXPECT_EQ(States(), ".");
}

TEST_F(NextTrackTest, ShuffleAvoidsRepeatsEndsOrStartsOverWithAnotherLine) {
    player.shuffle = true;
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat" : "no repeat");
        player.repeat = repeat;
        SetTracks({{"A", On::Disk}, {"B", On::Disk}, {"C", On::Disk}, {"D", On::Disk}, {"E", On::Disk}});
        QSet<QString> played;
        for (int i = 0; i < 5; ++i)
            played.insert(NextKey());
        // Five different keys from five choices show that no line came twice. The last one is
        // still playing, which leaves four played marks.
        EXPECT_EQ(played.size(), 5);
        EXPECT_EQ(States().count('p'), 4);
        const QString last = list.Entries()[list.CurrentEntry].key;
        const QString next = NextKey();
        if (repeat) {
            EXPECT_NE(next, last);
            EXPECT_NE(next, "-");
            // Starting over clears the marks: of five lines one is playing and four are unplayed
            // again.
            EXPECT_EQ(States().count('.'), 4);
            EXPECT_FALSE(list.EndOfPlayList);
        } else {
            EXPECT_EQ(next, "-");
            EXPECT_TRUE(list.EndOfPlayList);
            EXPECT_EQ(list.CurrentEntry, -1);
        }
    }
    // A single line repeats itself.
    SetTracks({{"A", On::Disk}});
    // Repeat and shuffle are both still on from the last turn of the loop. The rule against
    // playing the same line twice running must give way when there is no other line.
    EXPECT_EQ(NextKey(), "A");
    EXPECT_EQ(NextKey(), "A");
}

TEST_F(NextTrackTest, ShufflePrefersLocalThenOnlineThenOfflineLines) {
    player.shuffle = true;
    struct Case {
        const char* name;
        std::vector<std::pair<QString, On>> tracks;
        QSet<QString> chosen;  // what the first choice may be
    };
    // CD tracks are offline when the disc is out; cached ones count as local.
    const Case cases[] = {
        {"disk and cached over the CD",
         {{"C1", On::Cd}, {"D1", On::Disk}, {"C2", On::Cd}, {"K1", On::CdCached}, {"D2", On::Disk}},
         {"D1", "K1", "D2"}},
        {"online over offline", {{"O1", On::Cd}, {"C1", On::Cd}, {"X", On::Gone}}, {"C1"}},
        {"one unplayed line whatever it is", {{"D1", On::Disk}, {"O1", On::Cd}}, {"O1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> seen;
        // The sets are compared for equality after 20 rounds, so a single wrong pick fails, and so
        // does a permitted line that never came up.
        for (int round = 0; round < 20; ++round) {
            SetTracks(c.tracks);
            if (std::any_of(c.tracks.begin(), c.tracks.end(), [](const auto& t) { return t.first == "O1"; })) {
                // O1 lies on a second disc, which is out.
                db.SetRecordField(db.FindRecordByKey("O1"), "", Field::Online);
                db.SetRecordField(db.FindRecordByKey("O1"), "rock", Field::VolLabel);
            }
            // Marks D1 as played, so offline O1 is the only unplayed line left and has to be
            // picked despite its low rank.
            if (QString(c.name).startsWith("one")) list.SetState(0, PlayedState);
            list.CurrentEntry = -1;
            // Called directly instead of through NextKey: it returns a list line, not a library
            // row, and may name a line whose track cannot be reached.
            const int line = choice.NextTrackFromPlaylist();
            ASSERT_GE(line, 0);
            seen.insert(list.Entries()[line].key);
        }
        EXPECT_EQ(seen, c.chosen);
    }
}

TEST_F(NextTrackTest, ShuffleCountsKeysGoneFromTheLibraryAsPlayed) {
    player.shuffle = true;
    SetTracks({{"X", On::Gone}, {"A", On::Disk}, {"Y", On::Gone}});
    // A is the only line with a record, so it must come first wherever the draw lands, and nothing
    // is left after it.
    EXPECT_EQ(NextKey(), "A");
    EXPECT_EQ(NextKey(), "-");
    EXPECT_TRUE(list.EndOfPlayList);

    player.repeat = true;
    // The list is not rebuilt here, so the end reached above has to be taken back by hand.
    list.EndOfPlayList = false;
    int chosen_a = 0;
    // Some of these choices may return "-", so the test asks only that A comes up at least once.
    for (int i = 0; i < 6; ++i)
        chosen_a += NextKey() == "A";
    EXPECT_GT(chosen_a, 0) << "repeat goes on past the gone lines";
}

TEST_F(NextTrackTest, DirectRecordPendingLineAndTheHistoryWalk) {
    SetTracks({{"A", On::Disk}, {"B", On::Disk}, {"C", On::Disk}, {"D", On::Disk}});
    EXPECT_EQ(NextKey(), "A");
    EXPECT_EQ(host.events, (QStringList{"Playlist", "show 0"})) << "the playing line is shown and selected";

    // Holds a library row, not a list line, and serves once: the choice sets it back to -1.
    choice.DirectRecord = db.FindRecordByKey("D");
    state.UserTrackChange = true;
    EXPECT_EQ(NextKey(), "D");
    EXPECT_FALSE(state.UserTrackChange);
    EXPECT_EQ(choice.DirectRecord, -1);
    EXPECT_EQ(host.events.mid(host.events.size() - 2), (QStringList{"Tracklist Direct", "unselect"}));
    EXPECT_EQ(States(), ">...") << "the list waits while a direct record plays";
    state.TestPlay = true;
    choice.DirectRecord = db.FindRecordByKey("C");
    EXPECT_EQ(NextKey(), "C");
    EXPECT_EQ(host.events[host.events.size() - 2], "Test Play");

    // Play selected: the pending line comes next, whatever the history.
    choice.History.Position = 5;
    state.StoppedByUser = true;
    // Without cross fade the click stops the current track; with it, the second click starts a
    // fade instead.
    choice.PlaySelectedBtnClick(2);
    EXPECT_TRUE(state.UserTrackChange);
    EXPECT_FALSE(state.StoppedByUser);
    EXPECT_EQ(player.stops, 1);
    player.cross_fade = true;
    choice.PlaySelectedBtnClick(2);
    EXPECT_EQ(player.cross_fades, 1);
    EXPECT_EQ(NextKey(), "C");
    EXPECT_EQ(States(), "p.>.");
    EXPECT_EQ(choice.History.Position, HistoryNotGoingBack);

    // Previous twice: two history entries back, then forward to the newest, then the list.
    for (const char* key : {"A", "D", "C", "B"})
        choice.History.AddLoadedKey(key);
    // The newest key sits in slot 10, so after loading A, D, C, B slot 8 holds D, 9 holds C and 10
    // holds B. The walk goes up through them and then leaves the history.
    choice.History.Position = 8;
    EXPECT_EQ(NextKey(), "D");
    EXPECT_EQ(host.events.mid(host.events.size() - 3), (QStringList{"Previous Track", "unselect", "show 3"}));
    EXPECT_EQ(list.CurrentEntry, 3);
    EXPECT_EQ(NextKey(), "C");
    EXPECT_EQ(NextKey(), "B");
    EXPECT_EQ(choice.History.Position, HistoryNotGoingBack);
    EXPECT_EQ(States(), "p>pp");
    EXPECT_EQ(NextKey(), "C") << "then the play list, on from the last line the history played";
    // Choosing tracks does not add to the history; B is still the newest entry after the walk.
    EXPECT_EQ(choice.History.Slots[10], "B");
}

TEST_F(NextTrackTest, PlayingMarkIsFoundAgainAfterLinesMoved) {
    SetTracks({{"A", On::Disk}, {"B", On::Disk}, {"C", On::Disk}, {"D", On::Disk}});
    list.CurrentEntry = 0;
    list.SetState(2, PlayingState);
    choice.ClearPLPlayingIcon();
    EXPECT_EQ(list.CurrentEntry, 2);
    EXPECT_EQ(States(), "..p.");
    list.SetState(3, PlayingState);
    choice.ClearPLPlayingIcon();
    EXPECT_EQ(States(), "..pp");
    EXPECT_EQ(list.CurrentEntry, 3);
    choice.ClearPLPlayingIcon();
    EXPECT_EQ(list.CurrentEntry, 3) << "no playing line: the current line stays";
}

TEST_F(NextTrackTest, TracksOfRemovableMediaAreTestedAndWaitedFor) {
    struct Case {
        const char* name;
        On on;
        bool cd_out;
        // In seconds, unlike the times below: a limit of 10 gives a wait of 10000 ms. With 0 the
        // track is given up at once.
        int wait_limit;
        int insert_at_ms;  // 0: never
        int escape_at_ms;  // 0: never
        bool online;
        int waited_ms;
        QStringList messages;
    };
    const QString insert = "Insert \"jazz\" in drive\ror press Escape to skip track.";
    // The insert message comes back every four seconds, so a 10-second wait shows it at 0, 4 and
    // 8. Escape at 5500 ms ends the wait between two whole seconds, after the messages at 0 and 4.
    const Case cases[] = {
        {"disc in", On::Cd, false, 60, 0, 0, true, 0, {}},
        {"cached copy", On::CdCached, true, 60, 0, 0, true, 0, {}},
        {"no wait", On::Cd, true, 0, 0, 0, false, 0, {}},
        {"wait runs out", On::Cd, true, 10, 0, 0, false, 10000,
         {"0 " + insert, "4 " + insert, "8 " + insert}},
        {"escape", On::Cd, true, 60, 0, 5500, false, 5500, {"0 " + insert, "4 " + insert}},
        {"disc inserted", On::Cd, true, 60, 3000, 0, true, 3000, {"0 " + insert}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have taken the disc out, so it goes back in before SetTracks makes
        // the volume list again.
        drives.BringBack(Cd());
        SetTracks({{"T", c.on}});
        if (c.cd_out) TakeCdOut();
        settings.OfflineTracks.WaitForOfflineTrack = c.wait_limit;
        choice.InsertMsgCountdown = 0;
        host.wait_ms = 0;
        host.at.clear();
        messages.shown.clear();
        if (c.insert_at_ms)
            host.at[c.insert_at_ms] = [this] {
                // The drive change needs the volume update after it, in the same order as in
                // TakeCdOut, for the waiting test to find the disc.
                drives.BringBack(Cd());
                volumes.UpdateDBVolumeStatus();
            };
        // The flag is not reset between cases, so "disc inserted", which comes after "escape",
        // also relies on IsTrackOnline not keeping an old skip.
        if (c.escape_at_ms) host.at[c.escape_at_ms] = [this] { choice.SkipTrack = true; };
        player.titles.clear();
        QList<int> titles_in_wait;
        // Takes a copy of the titles half a second into the wait, to show they were loaded before
        // it and not after. No case plans another action at 500 ms, which this would replace.
        host.at[500] = [&] { titles_in_wait = player.titles; };

        const int row = db.FindRecordByKey("T");
        EXPECT_EQ(choice.IsTrackOnline("T"), c.online);
        EXPECT_EQ(player.titles, QList<int>{row}) << "once, at the start of the test";
        // Cases that do not wait never reach 500 ms, so their copy stays empty.
        if (c.waited_ms > 0) {
            EXPECT_EQ(titles_in_wait, QList<int>{row}) << "the titles show while waiting";
        }
        EXPECT_EQ(host.wait_ms, c.waited_ms);
        EXPECT_EQ(messages.shown, c.messages);
        // However the test of the track ended, by disc, limit or Escape, no waiting state may be
        // left for the next one.
        EXPECT_FALSE(choice.WaitingForVolume);
        EXPECT_EQ(choice.WaitLimitCountdown, 0);
    }
    EXPECT_FALSE(choice.IsTrackOnline("none"));
}

TEST_F(NextTrackTest, OnlineVolumeWithoutTheFileOrACopyToCache) {
    SetTracks({{"T", On::Cd}});
    host.ok_to_cache = true;
    EXPECT_TRUE(choice.IsTrackOnline("T"));
    // IsTrackOnline asks for the copy itself once the host allows caching, and passes the library
    // row, here 0.
    EXPECT_EQ(host.events, QStringList{"cache 0"});

    // Only the file goes; the drive and its volume stay online, which sets this apart from a disc
    // that is out.
    QFile::remove(Cd() + "/T.mp3");
    EXPECT_FALSE(choice.IsTrackOnline("T"));
    EXPECT_EQ(host.wait_ms, 0) << "the volume is there: nothing to wait for";
}

}  // namespace
