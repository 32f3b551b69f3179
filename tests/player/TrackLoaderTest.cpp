// Loading and starting a track on the current deck, checked on the null device.
#include "DeckRig.h"
#include "PlayerFakes.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "player/MainSettings.h"
#include "player/PlayHistory.h"
#include "player/PlayerState.h"
#include "player/TrackLoader.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QDir>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// Loads tone tracks into a TrackLoader on real decks with a null output device, and checks what a
// load does to the player state, the record, the history, the event log and a fake display.
// AddTrack writes a tone file and a record that points to it, and its row goes to LoadPlayer. The
// tests then read the state, or let rig.Play advance the output and measure the recorder. The
// loader shares the fixture's settings, state, history and decks, so a test must set up marks,
// volumes and failures before the load they are meant for.
constexpr double kTone = 440;

// GoogleTest builds a new fixture for each test, so rows, settings and history do not carry over.
// EventLogPath is not a member, so the constructor and the destructor have to set and clear it.
class TrackLoaderTest : public ::testing::Test {
protected:
    TrackLoaderTest() : db(status_view), loader(db, settings, state, history, rig.decks, rig.output, display, cache) {
        // Records are appended directly and no library file is opened, so the open flag is set by
        // hand.
        db.State().DatabaseOpen = true;
        EventLogPath = dir.file("EventLog.txt");
        loader.OnTrackStarted = [this] { ++starts; };
    }
    // The path outlives the fixture; left set, it would still name a file in this test's
    // directory.
    ~TrackLoaderTest() override { EventLogPath.clear(); }

    // Adds a record of a tone file; returns its row.
    int AddTrack(const QString& key, double seconds, QMap<int, QString> fields = {}) {
        // The file is named after the key, so two tracks need different keys. It is written even
        // if the caller gives another path in field 18.
        const QString path = WriteTone(dir.file(key + ".wav"), kTone, seconds);
        // Replaces a value the caller may have put in field 10, because the lookup at the end
        // depends on this key.
        fields.insert(10, key);
        // A caller's own path wins, which lets a test point the record at a missing or broken
        // file.
        if (!fields.contains(18))
            fields.insert(18, path);
        fields.insert(27, "3");
        db.Records().Append(RecordLine(fields));
        // The append goes straight to the record list, so the index is rebuilt before the new key
        // is looked up.
        db.RebuildKeyIndex();
        return db.FindRecordByKey(key);
    }
    // Gives an empty string if the log cannot be opened, so a test can also check that nothing was
    // logged.
    std::string Log() const {
        QFile file(EventLogPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Members are built in this order and destroyed in reverse: the loader takes the ones above
    // it, so it has to stay below them.
    ScratchDir dir;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    MainSettings settings;
    PlayerState state;
    PlayHistory history;
    DeckRig rig;
    FakePlayerDisplay display;
    NoTrackCache cache;
    TrackLoader loader;
    int starts = 0;
};

// The file lasts 4000 ms. Stop is the end plus the fade-out: 2000 + 1000 = 3000. An end of -1,
// empty, 0 or 9000 becomes 4000, which leaves no room after it, so the stored fade-out of 1000
// drops to 0.
TEST_F(TrackLoaderTest, TrackEndsFromTheRecord) {
    struct Case {
        const char* name;
        QString start, fade_in, end, fade_out;
        qint32 track_end, fade_out_length, stop;
    } cases[] = {
        {"marks inside the file", "500", "200", "2000", "1000", 2000, 1000, 3000},
        {"end -1", "0", "", "-1", "1000", 4000, 0, 4000},
        {"end empty", "0", "", "", "1000", 4000, 0, 4000},
        {"end 0", "0", "", "0", "1000", 4000, 0, 4000},
        {"end beyond the file", "0", "", "9000", "1000", 4000, 0, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record count goes into the key, so the cases do not share a key or a file.
        const int r = AddTrack(QString("k%1").arg(db.Records().Count()), 4,
                               {{22, c.start}, {24, c.fade_in}, {23, c.end}, {25, c.fade_out}});
        loader.LoadPlayer(r);
        EXPECT_EQ(state.LoadedLength, 4000);
        EXPECT_EQ(state.TrackEnd, c.track_end);
        EXPECT_EQ(state.FadeOutLength, c.fade_out_length);
        EXPECT_EQ(state.StopPosition, c.stop);
        EXPECT_EQ(display.range, std::make_pair(qint64(c.start.toInt()), qint64(c.stop)));
        EXPECT_TRUE(state.TrackActive);
        // The deck's end mark is where the fade-out begins, 2000 in the first case, and not the
        // stop at 3000.
        EXPECT_EQ(rig.decks.CurrentDeck.Source->EndMark(), c.track_end);
    }
}

TEST_F(TrackLoaderTest, RenderedTrackHonoursItsMarksAndFades) {
    const int r = AddTrack("k", 5, {{22, "1000"}, {24, "1000"}, {23, "3000"}, {25, "1000"}});
    loader.LoadPlayer(r);
    EXPECT_EQ(starts, 1);
    // The marks give 3000 ms of sound, from 1000 to 4000 in a 5000 ms file. Playing 4000 ms passes
    // the stop, so the silence after it can be measured.
    rig.Play(4000);
    const Recorder& rec = rig.recorder;
    // Output time t plays track time 1000 + t.
    struct Row {
        qint64 at;
        double amplitude;
    } rows[] = {{25, 0.01}, {500, 0.2}, {1500, 0.4}, {2500, 0.2}, {2925, 0.03}, {3200, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        // Taking off 25 ms puts the first row's reading at 0, the start of the recording.
        EXPECT_NEAR(rec.Amplitude(kTone, row.at - 25), row.amplitude, 0.03);
    }
    EXPECT_FALSE(rig.decks.PortActive(rig.decks.CurrentDeck)) << "the deck ends at its stop position";
}

// The record claims 180000 ms but the file lasts 2000. The load corrects the field and starts the
// countdown to a save.
TEST_F(TrackLoaderTest, ChangedDurationIsWrittenBack) {
    const int r = AddTrack("k", 2, {{20, "180000"}});
    loader.LoadPlayer(r);
    EXPECT_EQ(db.Records().GetField(r, Field::PlayTime), "2000");
    EXPECT_EQ(db.State().SaveCountdown, SaveDelaySeconds);

    // Cleared so that a countdown started by the second load would show; by now the record already
    // holds 2000.
    db.State().SaveCountdown = 0;
    loader.LoadPlayer(r);
    EXPECT_EQ(db.State().SaveCountdown, 0) << "a right duration is left alone";
}

TEST_F(TrackLoaderTest, HistoryTakesEachLoadOnceAndSurvivesInItsFile) {
    const int a = AddTrack("a", 1);
    const int b = AddTrack("b", 1);
    loader.LoadPlayer(a);
    loader.LoadPlayer(a);
    loader.LoadPlayer(b);
    // New entries go into slot 10 and push the older ones down. Loading a, a, b leaves a in 9 and
    // b in 10, and the empty slot 8 shows that the repeated a was not added.
    EXPECT_EQ(history.Slots[9], "a");
    EXPECT_EQ(history.Slots[10], "b");
    EXPECT_EQ(history.Slots[8], "");
    history.Position = 5; // going back: no new entry
    // Here a differs from the newest entry b, so it is the position, not the rule against repeats,
    // that keeps it out.
    loader.LoadPlayer(a);
    EXPECT_EQ(history.Slots[10], "b");

    const QString path = dir.file(PlayHistoryFileName);
    SavePlayHistory(path, history);
    PlayHistory read;
    LoadPlayHistory(path, read);
    EXPECT_EQ(read.Slots, history.Slots);
    // A history read from its file starts as not going back, although the saved one had been set
    // to position 5.
    EXPECT_EQ(read.Position, HistoryNotGoingBack);

    // Too few lines, none, and twelve: the number of slots stays the same. The first line lands in
    // slot 0 without its line ending, so "x\r\n" gives "x".
    for (const QByteArray& text : {QByteArray("x\r\ny\r\n"), QByteArray(), QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n")}) {
        SCOPED_TRACE(text.constData());
        dir.write("h.vlh", text);
        LoadPlayHistory(dir.file("h.vlh"), read);
        EXPECT_EQ(read.Slots.size(), size_t(PlayHistorySize));
        EXPECT_EQ(read.Slots[0], text.isEmpty() ? "" : text.left(1));
    }
    // Slot 0 still holds "1" from the last text, so an empty slot shows that a missing file clears
    // the old history.
    LoadPlayHistory(dir.file("missing.vlh"), read);
    EXPECT_EQ(read.Slots[0], "");
}

TEST_F(TrackLoaderTest, MissingOrBrokenFileIsNotStarted) {
    // AddTrack writes m.wav, but the record names gone.mp3, which is never created.
    const int missing = AddTrack("m", 1, {{18, dir.file("gone.mp3")}});
    loader.LoadPlayer(missing);
    EXPECT_EQ(display.marquees[0], "Music file not found");
    EXPECT_EQ(display.marquees[1], "  see Event Log");
    EXPECT_EQ(display.marquees[2], "");
    EXPECT_FALSE(state.TrackActive);
    EXPECT_TRUE(loader.LoadedTrackKey.isEmpty());
    EXPECT_THAT(Log(), HasSubstr("Can't open music file: " + dir.file("gone.mp3").toStdString()));

    // This file exists, so it gets past the check for a missing file and fails when the deck tries
    // to open it.
    const QString junk = dir.write("junk.mp3", QByteArray(5000, 'x'));
    const int broken = AddTrack("j", 1, {{18, junk}});
    loader.LoadPlayer(broken);
    EXPECT_FALSE(state.TrackActive);
    EXPECT_EQ(display.errors.size(), 1);
    EXPECT_THAT(Log(), HasSubstr("Unable to load file \"" + junk.toStdString() +
                                 "\" - possible unsupported format or sample rate"));
}

TEST_F(TrackLoaderTest, FileFormatOrWhyItIsUnknown) {
    struct Case {
        const char* name;
        double seconds;
        QStringList format;
        bool logged;
    } cases[] = {
        // The file-info reader takes WAV files of 10 seconds and more only.
        {"readable", 11, {"1411", "Stereo", "44"}, false},
        {"not readable", 4, {"Unknown", "Unknown", "00"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the line an earlier case may have logged, which would otherwise be found again.
        QFile::remove(EventLogPath);
        const int r = AddTrack(QString("k%1").arg(db.Records().Count()), c.seconds);
        loader.LoadPlayer(r);
        EXPECT_EQ(display.format, c.format);
        const std::string lines = "Unable to determine MPEG file info when loading player\r\n    Filename = "
                                  + db.Records().GetField(r, Field::FileName).toStdString() + "\r\n";
        // Compares both ways: the lines must be there for the unreadable file and absent for the
        // readable one.
        EXPECT_EQ(Log().find(lines) != std::string::npos, c.logged) << Log();
        EXPECT_TRUE(state.TrackActive) << "the format does not keep the track from playing";
    }
}

TEST_F(TrackLoaderTest, FailedPositioningIsRetriedEarlierAndEndsAtZero) {
    const int r = AddTrack("k", 3, {{22, "1000"}});
    // Makes positions from 750 on fail. The start mark is 1000, so the attempts move down until
    // 700 succeeds, and the track plays from there.
    rig.decks.fail_from = 750;
    loader.LoadPlayer(r);
    EXPECT_EQ(rig.decks.CurrentDeck.Source->PositionMs(), 700);
    EXPECT_TRUE(rig.decks.PortActive(rig.decks.CurrentDeck));
    EXPECT_THAT(Log(), HasSubstr("Temporary positioning error occured at 700 msec on track "));

    // Now even position 0 fails, so no attempt can succeed. The start count is reset so that it
    // covers the next call alone.
    rig.decks.fail_from = 0;
    starts = 0;
    loader.StartAudioPlayer(250);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(rig.decks.WavMixer.IsPortHeld(rig.decks.CurrentDeck.Port)) << "the attempts end at 0";
    EXPECT_THAT(Log(), HasSubstr("Positioning error occured at 0 msec on track "));
    EXPECT_THAT(Log(), HasSubstr(" at any position"));
}

TEST_F(TrackLoaderTest, StartWhileTheOtherDeckFadesKeepsTheOutputAndFadesIn) {
    // Track b stores a fade-in of 700, below this 1500; track a stores none.
    settings.CrossFade.FadeIn = 1500;
    const int a = AddTrack("a", 6);
    const int b = AddTrack("b", 6, {{24, "700"}});
    loader.LoadPlayer(a);
    rig.Play(1000);
    // The hand-over: the old deck fades out on the other port, the new one is empty.
    rig.decks.SwitchAudioIn();
    // Nothing is played between this call and the next load, so the 3000 ms fade is still running
    // when b starts.
    rig.decks.OtherDeck.Source->StartFadeOut(3000);
    // The output has played 1000 ms by now. Closing and reopening it would change this position,
    // so an equal value later shows that it kept running.
    const qint64 before = rig.output.PositionMs();
    loader.LoadPlayer(b);
    EXPECT_EQ(rig.decks.CurrentDeck.Source->FadeIn(), 1500) << "the larger of the two fade-ins";
    EXPECT_TRUE(rig.decks.AF0.IsOpen()) << "the fading deck plays on";
    EXPECT_EQ(rig.output.PositionMs(), before);
    EXPECT_TRUE(rig.decks.PortActive(rig.decks.OtherDeck));
    EXPECT_TRUE(rig.decks.PortActive(rig.decks.CurrentDeck));

    // Without a fade on the other deck, a start closes what it still holds.
    rig.Play(3500);
    ASSERT_FALSE(rig.decks.PortActive(rig.decks.OtherDeck));
    // Holds the port and opens a file by hand, which leaves the other deck occupied but not
    // fading.
    rig.decks.WavMixer.HoldPort(rig.decks.OtherDeck.Port);
    rig.decks.OtherDeck.Source->Open(dir.file("a.wav"));
    loader.LoadPlayer(a);
    EXPECT_FALSE(rig.decks.OtherDeck.Source->IsOpen());
    // The 1500 setting applies while the other deck fades; here it does not, and a has no fade-in
    // of its own.
    EXPECT_EQ(rig.decks.CurrentDeck.Source->FadeIn(), 0);
}

TEST_F(TrackLoaderTest, PresetsSetTheDeckGainAndTheStages) {
    const int r = AddTrack("k", 1, {{26, "4096"}, {35, "3"}, {37, "2"}, {46, "-8"}});
    settings.Equalizer.Slider[0] = 1;
    settings.Volume.PreAmpVolume = 16384;
    loader.LoadPlayer(r);
    // The stored volume 4096 is a quarter of 16384 as power. The square root makes that a half,
    // and 16384 / 2 = 8192.
    EXPECT_EQ(rig.decks.CurrentDeck.Volume->GetGain(), 8192) << "power 1/4 is amplitude 1/2";
    EXPECT_EQ(rig.decks.PitchControl.GetPitch(), 3);
    // Master and track gains add up: slider 1 plus the stored 2 is 3. Band 9 has no master gain,
    // so the stored -8 stands.
    EXPECT_EQ(rig.decks.EqualizerStage.BandGain(0), 3);
    EXPECT_EQ(rig.decks.EqualizerStage.BandGain(9), -8);

    // Without auto-normalising, the stored 4096 is passed over and the preset becomes 16384. The
    // gain then follows the pre-amp, set one below 16384 so that the two can be told apart.
    settings.Normalize.AutoNormalize = false;
    settings.Volume.PreAmpVolume = 16383;
    loader.LoadPlayer(r);
    EXPECT_EQ(loader.Presets.Volume, 16384);
    EXPECT_EQ(rig.decks.CurrentDeck.Volume->GetGain(), 16383);
}

TEST_F(TrackLoaderTest, TitlesOnTheMarquees) {
    // Fields 1 and 16 are joined with a dash if they differ and shown once if they are equal or 16
    // is empty. The number from field 3 goes before the title if there is one.
    struct Case {
        const char* name;
        QMap<int, QString> fields;
        int case_tag;
        std::array<QString, 3> shown;
    } cases[] = {
        {"same artists", {{1, "Ann"}, {16, "Ann"}, {2, "Blue"}, {3, "04"}, {4, "Song"}}, 0, {"Ann", "Blue", "04 Song"}},
        {"two artists", {{1, "Ann"}, {16, "Bob"}, {2, "Blue"}, {4, "Song"}}, 0, {"Ann - Bob", "Blue", "Song"}},
        {"upper case", {{1, "Ann"}, {2, "Blue"}, {4, "Song"}}, 1, {"ANN", "BLUE", "SONG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Display.ArtistCase = settings.Display.AlbumCase = settings.Display.TrackCase = c.case_tag;
        // Emptying the table puts the next record in row 0, the row the titles are read from.
        db.ClearTable();
        db.Records().Append(RecordLine(c.fields));
        loader.LoadPlayerTitles(0);
        EXPECT_EQ(display.marquees, c.shown);
    }
    // Row -1 stands for no track and must clear the titles left by the last case.
    loader.LoadPlayerTitles(-1);
    EXPECT_EQ(display.marquees[1], "");
    EXPECT_EQ(display.marquees[2], "");
}

TEST_F(TrackLoaderTest, TextWiderThanItsMarqueeScrolls) {
    display.marquee_width = 50;
    loader.SetMarqueeText(Marquee::Track, "short");
    EXPECT_EQ(display.marquees[2], "short");
    EXPECT_EQ(display.delays[2], 0);
    loader.SetMarqueeText(Marquee::Track, "a longer title");
    // A scrolling text ends with a separator, which keeps its end apart from its next beginning. A
    // text that fits gets neither separator nor delay.
    EXPECT_EQ(display.marquees[2], "a longer title   ====   ");
    EXPECT_EQ(display.delays[2], 20);
}

TEST_F(TrackLoaderTest, CoverLookupOrder) {
    QDir().mkpath(dir.file("Album.CD/Disc 1"));
    // Album.jpg, placed beside the folder Album.CD, must be found too, so the folder's name is
    // also tried without what follows its dot.
    const QString track = dir.file("Album.CD/Disc 1/01 Song.mp3");
    EXPECT_FALSE(loader.ReadCDCoverFile(track));
    // The content "x" counts as a picture that cannot be read, and "picture" below as one that
    // can.
    dir.write("Album.CD/Disc 1/broken.jpg", "x");
    EXPECT_FALSE(loader.ReadCDCoverFile(dir.file("Album.CD/Disc 1/broken.mp3"))) << "an unreadable picture is none";
    // Each picture placed is found before all the ones placed before it.
    for (const char* file : {"Album.CD/Cover.jpg", "Album.CD/Cover.bmp", "Album.jpg", "Album.bmp",
                             "Album.CD/Disc 1/Cover.jpg", "Album.CD/Disc 1/Cover.bmp", "Album.CD/Disc 1/01 Song.jpg",
                             "Album.CD/Disc 1/01 Song.bmp"}) {
        SCOPED_TRACE(file);
        // Earlier files stay in place, so each new one has to win over them. The list runs from
        // the weakest place to the strongest: the track's own name beats Cover, and bmp beats jpg
        // in the same place.
        dir.write(file, "picture");
        EXPECT_TRUE(loader.ReadCDCoverFile(track));
        EXPECT_EQ(display.cover, dir.file(file));
    }
    const int r = AddTrack("k", 1, {{18, dir.file("elsewhere/01.mp3")}});
    loader.ShowCDCover(r);
    EXPECT_EQ(display.card, r) << "no picture: the card is drawn";
}

TEST_F(TrackLoaderTest, TrackBarAndPlayTime) {
    // A width above 0 is at least 1, so a short fade stays visible. Halves go to the even number:
    // 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundBarWidth(0.2), 1);
    EXPECT_EQ(RoundBarWidth(0), 0);
    EXPECT_EQ(RoundBarWidth(2.5), 2);
    EXPECT_EQ(RoundBarWidth(3.5), 4);

    display.bar_width = 200;
    // 14400000 ms times a bar width of 200 is 2880000000, more than a signed 32-bit product can
    // hold.
    state.LoadedLength = 4 * 3600 * 1000; // long tracks do not overflow
    state.TrackStart = 3600 * 1000;
    state.FadeInLength = 1000;
    state.TrackEnd = 3 * 3600 * 1000;
    state.FadeOutLength = 1800 * 1000;
    loader.DrawTrackBar();
    // One unit of the bar is 14400000 / 200 = 72000 ms. The start at 3600000 gives 50, the fade-in
    // of 1000 is widened to 1, the end lies at 150, and the fade-out takes 25, leaving 25 after
    // the stop.
    EXPECT_EQ(display.bar[0], (BarSegment{0, 50}));
    EXPECT_EQ(display.bar[1], (BarSegment{50, 1}));
    EXPECT_EQ(display.bar[2], (BarSegment{150, 25}));
    EXPECT_EQ(display.bar[3], (BarSegment{175, 25}));
    loader.ClearTrackBar();
    EXPECT_EQ(display.bar[0].width + display.bar[1].width + display.bar[2].width + display.bar[3].width, 0);

    // Minutes have two digits, so 6000000 ms, which is 100 minutes, shows as 00. Part seconds are
    // cut off: 59999 shows 59. The flag chooses the sign.
    struct Case {
        qint64 ms;
        bool up;
        const char* shown;
    } cases[] = {{0, true, "+00:00"}, {754000, true, "+12:34"}, {6000000, false, "-00:00"}, {59999, true, "+00:59"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        loader.ShowPlayTime(c.ms, c.up);
        EXPECT_EQ(display.digits, c.shown);
    }
}

} // namespace
