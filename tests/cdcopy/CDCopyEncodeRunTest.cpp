// MP3 encoding in the running program: "Copy && Encode" with "Encode to MP3" on copies a
// track of a disc image, encodes it with the real encoder, tags and names the MP3 file and
// puts its record into the library; a failed encoder run keeps the WAV file and makes no
// record; Abort ends a running encoder.
#include "cdcopy/CDCopyRunFixture.h"
#include "common/RemoteProtocol.h"
#include "library/LibraryDatabase.h"
#include "library/QtPrinters.h"
#include "library/RecordFields.h"
#include "library/id3v1/TrackTag.h"
#include "mainwindow/WindowFixtures.h"
#include "platform/IniFile.h"
#include "platform/WindowMessages.h"
#include "platform/audio/WavReader.h"
#include "support/CdImageFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the whole chain of copying, encoding, tagging, naming and recording inside the test
// process, with either the default encoder or a script in its place. StartRun prepares disc and
// settings, OpenWindow leaves one track ticked on the copy page, and the tests then press the
// buttons and wait in the event loop, which the window's polling timer needs.
class CDCopyEncodeRunTest : public CDCopyRunFixture {
protected:
    // The first track ticked, of 760 frames (the library takes files of 10 s and more);
    // the encoder's console output hidden.
    std::unique_ptr<ProgramRun> StartRun(const QString& encoder = QString(), const QByteArray& dae = "") {
        // The dae lines are appended straight behind HideLAME, so they belong to the same section;
        // "UsePreset=1" for example becomes a setting of DAE_CDReader. The file is written anew at
        // each start, so no setting of an earlier run in the same folder survives.
        WriteUserFile("Velorand.ini", "[DAE_CDReader]\r\nHideLAME=1\r\n" + dae);
        // A CD plays 75 frames a second: 760 frames are about 10.1 s, just over the library's
        // limit, while the second track's 75 frames are a single second.
        const QString cue = WriteCdImage(scratch_.path(), "disc", {{{760, ""}, {75, ""}, {751, ""}}, "", ""});
        WriteUserFile("CDPlayer.ini", "[21DD]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\nYear=1999\r\n0=Dew\r\n");
        return StartCopyRun(cue, encoder);
    }
    static TDAEForm* OpenWindow(ProgramRun& run) {
        TDAEForm* form = OpenCopyWindow(run);
        if (!form)
            return nullptr;
        // Creates the album folder that the work files go into. Rows count from 0, so unticking 1
        // and 2 leaves only the first track.
        form->findChild<QPushButton*>("CreateTargetBtn")->click();
        form->Disc().SetRowTicked(1, false);
        form->Disc().SetRowTicked(2, false);
        form->ShowPage(DAEPage::CopyEncode);
        return form;
    }
    // The copy runs; the encoder is polled by the window's own timer.
    static bool CopyToTheEnd(TDAEForm& form) {
        // Copying() is asked right after the click because a copy that never started would
        // otherwise look like one that has finished. The result is false both then and when the
        // copy is not done after 30 s.
        form.findChild<QPushButton*>("CopyBtn")->click();
        return form.Copying() && QTest::qWaitFor([&form] { return !form.Copying(); }, 30000);
    }
    // An encoder of the test's own: a shell script with that body.
    QString Script(const QString& name, const QByteArray& body) {
        // The scripts below write "Temp.mp3" without a path, and the tests find it in the album
        // folder, so they depend on the encoder being started with that folder as its working
        // folder.
        const QString path = scratch_.write(name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Ends in a slash, so a file name can be appended directly.
    QString folder_ = MusicFolder() + "/Ana/Morning/";
};

TEST_F(CDCopyEncodeRunTest, TrackBecomesATaggedNamedMp3WithItsRecord) {
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QCheckBox*>("cbEnableEncoder")->isChecked());
    EXPECT_EQ(form->findChild<QLabel*>("LAMEQualParm")->text(), " -m j -V 4 -b 48") << "first start";
    // A track artist other than the album's is added to the file name behind an @, giving "01
    // Dew@Guest". Without this call the same track is named "01 Dew", as in the tests below.
    form->SetTrackArtist(0, "Guest");
    ASSERT_TRUE(CopyToTheEnd(*form)) << Messages(*form).join('|').toStdString();

    const QString mp3 = folder_ + "01 Dew@Guest.mp3";
    EXPECT_EQ(form->CopiedFiles(), QStringList{mp3});
    for (const char* left : {"Temp.wav", "Temp.mp3", "01 Dew@Guest.wav"})
        EXPECT_FALSE(QFile::exists(folder_ + left)) << left;
    TMyMpegInfo tag;
    ASSERT_TRUE(ReadTrackTag(mp3, tag));
    EXPECT_EQ(tag.Title, "Dew");
    EXPECT_EQ(tag.Artist, "Guest");
    EXPECT_EQ(tag.AlbumArtist, "Ana") << "the comment behind @";
    EXPECT_EQ(tag.Album, "Morning");
    EXPECT_EQ(tag.TrackNo.toInt(), 1);
    EXPECT_EQ(tag.Year, "1999");

    const QStringList messages = Messages(*form);
    // indexOf gives -1 for a missing message. As the first index is known to be 0 or more, each
    // comparison after it checks the order, and the first message missing from the chain fails its
    // own comparison.
    const qsizetype encoding = messages.indexOf("Encoding WAV file to MP3 format");
    ASSERT_GE(encoding, 0) << messages.join('|').toStdString();
    EXPECT_GT(messages.indexOf("Naming file"), encoding);
    EXPECT_GT(messages.indexOf("Deleting WAV file"), messages.indexOf("Naming file"));
    EXPECT_GT(messages.indexOf("Copy completed without any errors."), messages.indexOf("Deleting WAV file"));
    EXPECT_EQ(messages.back(), "Insert next CD to be copied, or press \"Close\"");

    const LibraryDatabase& db = run->Window()->Database();
    ASSERT_EQ(db.Records().Count(), 1);
    const QString record = db.Records().At(0);
    EXPECT_EQ(GetField(record, Field::FileName), mp3);
    // The record can also be found by its own key, at index 0, as the only one in the library.
    EXPECT_EQ(db.FindRecordByKey(GetField(record, Field::DbKey)), 0);
    EXPECT_EQ(GetField(record, Field::AlbumArtist), "Ana");
    EXPECT_EQ(GetField(record, Field::Track), "Dew");
    EXPECT_EQ(GetField(record, Field::CdId), form->Disc().DiscSection());
    EndRun(*run);
    // Read after the end of the run. The settings written at the start had no EnableMP3, so the
    // line comes from the program saving its own.
    EXPECT_TRUE(ReadUserFile("Velorand.ini").contains("EnableMP3=1"));
}

TEST_F(CDCopyEncodeRunTest, FailedEncoderRunKeepsTheWaveFileAndMakesNoRecord) {
    // An empty encoder name selects the default encoder. In the first case a preset makes it fail;
    // in the last it succeeds, and only naming its file goes wrong. The scripts are written once,
    // while this table is built.
    const struct {
        const char* name;
        QString encoder;
        QByteArray presets;  // "Encoder.ini" in the program folder
        bool name_taken = false;  // a folder stands where the MP3 file would go
    } cases[] = {
        {"the encoder refuses an argument", "", "[PRESETS]\r\nBad=--no-such-option\r\n"},
        {"exit code 0 without a file", "/bin/true", ""},
        {"a file, but exit code 3", Script("failing-encoder", "echo partial > Temp.mp3\nexit 3\n"), ""},
        {"the encoder cannot start", "/nonexistent/lame", ""},
        {"the MP3 file cannot be named", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one program folder, so the presets of the first would otherwise spoil
        // the later ones.
        QFile::remove(program_ + "/Encoder.ini");
        if (!c.presets.isEmpty()) {
            // The file is closed, and so fully written, at the end of this block, before the run
            // starts.
            QFile ini(program_ + "/Encoder.ini");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.presets);
        }
        // Removes the WAV file kept by the case before, which would otherwise satisfy the checks
        // below. The blocking folder is made only afterwards, or it would be removed too.
        QDir(MusicFolder() + "/Ana").removeRecursively();
        if (c.name_taken)
            QDir().mkpath(folder_ + "01 Dew.mp3");
        auto run = StartRun(c.encoder, c.presets.isEmpty() ? "" : "UsePreset=1\r\n");
        TDAEForm* form = OpenWindow(*run);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(CopyToTheEnd(*form)) << Messages(*form).join('|').toStdString();

        // Asks for a file, not for mere existence, because in the last case a folder of that name
        // is there.
        EXPECT_EQ(QFileInfo(folder_ + "01 Dew.mp3").isFile(), false);
        EXPECT_FALSE(QFile::exists(folder_ + "Temp.mp3"));
        EXPECT_FALSE(QFile::exists(folder_ + "Temp.wav"));
        QFile wave(folder_ + "01 Dew.wav");
        ASSERT_TRUE(wave.open(QIODevice::ReadOnly)) << "the WAV file is kept under its name";
        // A CD audio frame holds 2352 bytes, so the whole track is 760 * 2352 = 1787520 bytes: the
        // failed encoding cost no audio.
        EXPECT_EQ(WavReader::Parse(wave).data_bytes, 760 * 2352);
        EXPECT_TRUE(form->CopiedFiles().isEmpty());
        EXPECT_FALSE(form->RecordsPending());
        EXPECT_EQ(run->Window()->Database().Records().Count(), 0);
        const QStringList messages = Messages(*form);
        EXPECT_EQ(messages.back(), "Copy completed, but MP3 encoding failed for: \"01 Dew\" (kept as WAV files)")
            << messages.join('|').toStdString();
        EXPECT_FALSE(messages.contains("Copy completed without any errors."));
        EXPECT_EQ(messages.contains("Error occurred naming file"), c.name_taken);
        EndRun(*run);
    }
}

TEST_F(CDCopyEncodeRunTest, AbortEndsARunningEncoderAndRemovesTheWorkFiles) {
    // An encoder that runs until it is stopped.
    auto run = StartRun(Script("slow-encoder", "echo partial > Temp.mp3\nexec sleep 60\n"));
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("CopyBtn")->click();
    // Waiting for "Temp.mp3" as well as for the encoder makes sure the script has passed its first
    // command, so there is a partial file for the abort to remove.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->EncoderActive() && QFile::exists(folder_ + "Temp.mp3"); }, 30000));
    form->findChild<QPushButton*>("btnAbort")->click();
    // Checked without a wait: the abort has to be complete when the click returns.
    EXPECT_FALSE(form->Copying());
    EXPECT_FALSE(form->EncoderActive());
    EXPECT_EQ(Messages(*form).back(), "Copy aborted by user");
    // Unlike after a failed encoding, the WAV file is not kept under the track's name either.
    for (const char* left : {"Temp.wav", "Temp.mp3", "01 Dew.mp3", "01 Dew.wav"})
        EXPECT_FALSE(QFile::exists(folder_ + left)) << left;
    EXPECT_EQ(run->Window()->Database().Records().Count(), 0);
    EndRun(*run);
}

// The end of the run asked from outside, over a copy in progress: a "Stop" file or a
// termination signal stops the copy, removes its work files and ends the run, its settings
// saved; the remote's power command, as the power button, only aborts the copy and the
// window stays open.
TEST_F(CDCopyEncodeRunTest, TheStopFileAndATerminationSignalEndTheRunOverACopyInProgress) {
    enum class Way { StopFile, TerminationSignal, RemotePower };
    const struct {
        const char* name;
        Way way;
        bool run_ends;
    } cases[] = {
        {"the Stop file", Way::StopFile, true},
        {"a termination signal", Way::TerminationSignal, true},
        {"the remote's power command", Way::RemotePower, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(UserFile("Ana")).removeRecursively();
        // All cases use the same user folder. An old log would already contain the abort message,
        // and the check for it would prove nothing.
        for (const char* name : {"Stopped", "Started", "EventLog.txt"})
            QFile::remove(UserFile(name));
        // exec puts sleep in the place of the shell, so ending the encoder process ends the sleep
        // itself and leaves no child behind.
        auto run = StartRun(Script("slow-encoder", "echo partial > Temp.mp3\nexec sleep 60\n"));
        // The window can be destroyed while the run ends. QPointer then turns null, which the wait
        // below checks before it asks the form anything.
        const QPointer<TDAEForm> form = OpenWindow(*run);
        ASSERT_FALSE(form.isNull());
        form->findChild<QPushButton*>("CopyBtn")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->EncoderActive() && QFile::exists(folder_ + "Temp.mp3"); }, 30000));
        switch (c.way) {
        case Way::StopFile:
            WriteUserFile("Stop", {});
            // Calls the timer's handler directly, so the Stop file is noticed without waiting for
            // the next second.
            run->Player()->Session().Timers.OneSecondTimerTimer();
            break;
        // The run lives in the test process, so the signal is sent to that process itself and
        // relies on the run's handling of it.
        case Way::TerminationSignal: ::raise(SIGTERM); break;
        case Way::RemotePower:
            ASSERT_TRUE(PostMessage(FindWindow(remote::kMainClass, remote::kMainTitle), WM_COMMAND, remote::Power, 0));
            break;
        }
        // The request arrives through the event loop; the player timer finishes a power-down.
        const bool settled = QTest::qWaitFor(
            [&] {
                Ticks(*run, 1);
                // Settled means that the run has ended or that a window still present has stopped
                // copying. A destroyed window alone is not enough; the wait then goes on until the
                // run has ended.
                return run->Life().Stage() == RunStage::Ended || (!form.isNull() && !form->Copying());
            },
            10000);
        ASSERT_TRUE(settled);
        if (c.run_ends) {
            // The first wait may already be over when the copy stops, some ticks before the run
            // reaches its end.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                Ticks(*run, 1);
                return run->Life().Stage() == RunStage::Ended;
            }, 10000));
        }
        for (const char* left : {"Temp.wav", "Temp.mp3", "01 Dew.mp3", "01 Dew.wav"})
            EXPECT_FALSE(QFile::exists(folder_ + left)) << left;
        EXPECT_TRUE(QString::fromUtf8(ReadUserFile("EventLog.txt")).contains("Copy aborted by user"));
        if (c.run_ends) {
            EXPECT_EQ(run->Life().ExitCode(), 0);
            EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("Program", "ShutDownOk", ""), "1");
            EXPECT_EQ(IniFile(UserFile("Velorand.ini")).ReadString("DAE_CDReader", "EnableMP3", ""), "1")
                << "the window's settings were saved as it closed";
        } else {
            EXPECT_EQ(run->Life().Stage(), RunStage::Running);
            EXPECT_TRUE(run->CDCopyWindowOpen());
            // Only this case still has a run to end; in the other two the request itself has done
            // so.
            EndRun(*run);
        }
    }
}

}  // namespace
