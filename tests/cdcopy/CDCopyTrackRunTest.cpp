// The copy run in the running program: "Copy && Encode" in the CD copy window opened from
// AudioCapBtn copies the ticked tracks of a disc image to named WAV files (encoding off);
// Abort stops it.
#include "cdcopy/CDCopyRunFixture.h"
#include "library/LibraryDatabase.h"
#include "library/QtPrinters.h"
#include "library/RecordFields.h"
#include "mainwindow/WindowFixtures.h"
#include "player/DeckRig.h"
#include "platform/audio/WavReader.h"
#include "support/CdImageFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class CDCopyTrackRunTest : public CDCopyRunFixture {
protected:
    // Opens the window and leaves it ready to copy. The music folder is not made beforehand, so
    // the target button is pressed before the copy page is shown. Null when no window opened,
    // which callers must check before using it.
    static TDAEForm* OpenWindow(ProgramRun& run) {
        TDAEForm* form = OpenCopyWindow(run);
        if (!form)
            return nullptr;
        form->findChild<QPushButton*>("CreateTargetBtn")->click();
        form->ShowPage(DAEPage::CopyEncode);
        return form;
    }
    // Writes the user files before the run is started. The lengths are in sectors and at least
    // three are needed, since elements 0 to 2 are read unchecked. The section has to match them:
    // "CA0" goes with 150, 75 and 40, "2191" with 760, 75 and 675. A mismatch would leave the disc
    // without its titles.
    std::unique_ptr<ProgramRun> StartRun(const QByteArray& settings = "", std::vector<int> lengths = {150, 75, 40},
                                         const QByteArray& section = "CA0") {
        // With no settings given the file is not written, and the run works with its defaults.
        if (!settings.isEmpty())
            WriteUserFile("Velorand.ini", settings);
        cue_ = WriteCdImage(scratch_.path(), "disc",
                            {{{lengths[0], ""}, {lengths[1], ""}, {lengths[2], ""}}, "", ""});
        // Title keys count from 0, so "Dew" is track 1 and "Sun" track 3. Track 2 has no title and
        // goes by "Track 02".
        WriteUserFile("CDPlayer.ini", "[" + section + "]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\n0=Dew\r\n2=Sun\r\n");
        return StartCopyRun(cue_);
    }
    QString cue_;
};

TEST_F(CDCopyTrackRunTest, CopyMakesANamedWaveFileOfEachTickedAudioTrack) {
    // The album in the third name position, after the default second delimiter. The third
    // track lasts 9 s: shorter than a WAV file the scan would take, it still becomes a record.
    auto run = StartRun("[SearchPanel]\r\nAlbumTitleField=6\r\n[DAE_CDReader]\r\nEnableMP3=0\r\n", {760, 75, 675}, "2191");
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    // Rows count from 0: this unticks track 2, so the files and records below must skip from 01 to
    // 03 without renumbering.
    form->Disc().SetRowTicked(1, false);
    form->findChild<QCheckBox*>("CheckBox38")->setChecked(true);  // view 5
    form->findChild<QCheckBox*>("CheckBox4")->setChecked(true);   // category 1
    form->findChild<QRadioButton*>("TempoFRB")->setChecked(true);
    form->findChild<QRadioButton*>("LoudLRB")->setChecked(true);
    auto* copy = form->findChild<QPushButton*>("CopyBtn");
    // A disabled button would ignore the click, so the window's messages are printed here to tell
    // why it is not ready.
    ASSERT_TRUE(copy->isEnabled()) << Messages(*form).join('|').toStdString();
    copy->click();
    EXPECT_TRUE(form->Copying());
    EXPECT_TRUE(form->findChild<QPushButton*>("btnAbort")->isEnabled());
    // The copy goes on after the click returns, and its files and messages are complete only when
    // Copying() turns false.
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->Copying(); }, 10000));

    const QString folder = MusicFolder() + "/Ana/Morning/";
    EXPECT_EQ(form->CopiedFiles(), (QStringList{folder + "01 Dew@Morning.wav", folder + "03 Sun@Morning.wav"}));
    EXPECT_FALSE(QFile::exists(folder + "02 Track 02@Morning.wav")) << "an unticked track is not copied";
    EXPECT_FALSE(QFile::exists(folder + "Temp.wav"));
    QFile first(folder + "01 Dew@Morning.wav");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const WavLayout layout = WavReader::Parse(first);
    // A CD sector holds 2352 bytes of audio, so 760 sectors give 1787520 bytes of data, with no
    // sector lost or added.
    EXPECT_EQ(layout.data_bytes, 760 * 2352);
    first.seek(layout.data_offset);
    const QByteArray head = first.read(8);
    // Eight bytes are four 16-bit samples, or two stereo frames. Comparing them with the image's
    // first samples shows that the copy starts exactly at the track's beginning. The bytes are
    // copied into the array rather than cast, which avoids alignment trouble.
    int16_t samples[4];
    std::memcpy(samples, head.constData(), sizeof samples);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(samples[i], CdImageSample(0, i)) << i;
    QFile third(folder + "03 Sun@Morning.wav");
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    EXPECT_EQ(WavReader::Parse(third).data_bytes, 675 * 2352);

    const QStringList messages = Messages(*form);
    EXPECT_TRUE(messages.contains("Copying Track 01 : \"01 Dew\"")) << messages.join('|').toStdString();
    EXPECT_TRUE(messages.contains("Copying Track 03 : \"03 Sun\""));
    const qsizetype completed = messages.indexOf("Copy completed without any errors.");
    // indexOf gives -1 for a missing message. With this one known to be present, the next check
    // proves both that the database message exists and that it came later.
    EXPECT_GE(completed, 0);
    EXPECT_GT(messages.indexOf("Adding new track information to database"), completed);
    EXPECT_EQ(messages.back(), "Insert next CD to be copied, or press \"Close\"");
    EXPECT_EQ(form->findChild<QLabel*>("lblPercent2")->text(), "100 %");
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("btnAbort")->isEnabled());

    // The records are in the running library at once.
    EXPECT_FALSE(form->RecordsPending());
    const LibraryDatabase& db = run->Window()->Database();
    // One record for each copied file; the unticked track must not leave one behind.
    ASSERT_EQ(db.Records().Count(), 2);
    const struct {
        QString path;
        QString title;
    } tracks[] = {{folder + "01 Dew@Morning.wav", "Dew"}, {folder + "03 Sun@Morning.wav", "Sun"}};
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.path.toStdString());
        // The record is looked for by its path, so the test does not depend on the order in which
        // tracks are added. A row still at -1 means that no record was made.
        int row = -1;
        for (int i = 0; i < db.Records().Count(); ++i)
            if (db.Records().GetField(i, Field::FileName) == track.path)
                row = i;
        ASSERT_GE(row, 0);
        const QString record = db.Records().At(row);
        // Looking up the record's own key has to lead back to the same row, which fails if the key
        // is not indexed or belongs to another record.
        EXPECT_EQ(db.FindRecordByKey(GetField(record, Field::DbKey)), row) << "keyed";
        EXPECT_EQ(GetField(record, Field::AlbumArtist), "Ana");
        EXPECT_EQ(GetField(record, Field::Album), "Morning");
        EXPECT_TRUE(GetField(record, Field::Track).contains(track.title))
            << GetField(record, Field::Track).toStdString();
        // The digits count from 0: view 5 is the sixth digit and category 1 the second. The first
        // view digit is set too, although the test ticks no box for it.
        EXPECT_EQ(GetField(record, Field::LibraryViews), "10000100000000000000000000000000");
        EXPECT_EQ(GetField(record, Field::Categories), "01000000000000000000000000000000");
        EXPECT_EQ(GetField(record, Field::Tempo), "f");
        EXPECT_EQ(GetField(record, Field::Loud), "l");
        EXPECT_EQ(GetField(record, Field::NtStat), "2");
        // The record carries the section name of the disc, which ties it to the titles kept in
        // "CDPlayer.ini".
        EXPECT_EQ(GetField(record, Field::CdId), form->Disc().DiscSection());
    }
    // This deletes the form, so nothing may use it afterwards.
    EndRun(*run);
}

TEST_F(CDCopyTrackRunTest, AbortStopsTheRunAndLeavesNoWorkFile) {
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("CopyBtn")->click();
    ASSERT_TRUE(form->Copying());
    form->findChild<QPushButton*>("btnAbort")->click();
    // Abort drops the copying state at once, but the extraction may still be running. The wait
    // below is for that second flag, and the last message and the missing files are checked only
    // after it.
    EXPECT_FALSE(form->Copying());
    // No track is current any more.
    EXPECT_EQ(form->CurrentTrackIndex(), -1);
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->ExtractionRunning(); }, 10000));
    const QStringList messages = Messages(*form);
    EXPECT_TRUE(messages.contains("Aborting copy, please wait ......"));
    EXPECT_EQ(messages.back(), "Copy aborted by user");
    EXPECT_TRUE(form->CopiedFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(MusicFolder() + "/Ana/Morning/Temp.wav"));
    EXPECT_FALSE(QFile::exists(MusicFolder() + "/Ana/Morning/01 Dew.wav"));
    EndRun(*run);
}

// The two cases differ only in the abort: a copy that runs to its end lets the player go on, while
// an aborted one leaves it paused.
TEST_F(CDCopyTrackRunTest, PlayerPausedForTheCopyIsResumedOnlyAfterACompleteRun) {
    const struct {
        const char* name;
        bool abort;
        bool paused_after;
    } cases[] = {{"complete", false, false}, {"aborted", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            TrackLine("Tune", "k0", WriteTone(scratch_.file("tune.wav"), 440, 3, 0.3f))};
        // The library is written anew for each case, because the copy of the case before has added
        // its own records to it.
        WriteUserFile("Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
        auto run = StartRun("[DAE_CDReader]\r\nPause=1\r\nEnableMP3=0\r\n");
        run->Window()->Pane().AddAAItemToPlaylist(0, false);
        Ticks(*run, 3);
        DeckOutput& output = run->Player()->Output();
        // The deck has to be playing before the copy starts, otherwise there would be nothing to
        // pause.
        ASSERT_TRUE(output.IsInWaveDev(DeckOutput::Started));
        TDAEForm* form = OpenWindow(*run);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->findChild<QCheckBox*>("cbPauseMusic")->isChecked());
        form->CopyBtnClick();
        ASSERT_TRUE(form->Copying());
        EXPECT_TRUE(output.IsInWaveDev(DeckOutput::Paused)) << "paused for the copy";
        if (c.abort)
            form->btnAbortClick();
        // Both flags are needed: after an abort Copying() is false immediately, while the
        // extraction can take longer to stop.
        ASSERT_TRUE(QTest::qWaitFor([form] { return !form->Copying() && !form->ExtractionRunning(); }, 10000));
        EXPECT_EQ(output.IsInWaveDev(DeckOutput::Paused), c.paused_after);
        // Paused is a state on top of Started, so the output counts as started in both cases.
        EXPECT_TRUE(output.IsInWaveDev(DeckOutput::Started));
        EndRun(*run);
    }
}

TEST_F(CDCopyTrackRunTest, NoTickedTrackSaysSoAndStartsNothing) {
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    form->Disc().SetAllTicked(false);
    // The handler is called directly, so the check for ticked tracks is reached whether or not the
    // button is enabled.
    form->CopyBtnClick();
    EXPECT_FALSE(form->Copying());
    EXPECT_EQ(Messages(*form).back(), "No tracks selected for copying !");
    // OpenWindow left the copy page showing, so this proves that the window has gone back to the
    // page where tracks are chosen.
    EXPECT_EQ(form->CurrentPage(), DAEPage::CopySetup);
    EndRun(*run);
}

}  // namespace
