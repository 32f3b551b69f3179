// Play to WAV in the running program: a real ProgramRun on the null sound device, the
// maintenance panel's button, the option window and the questions answered as a user would,
// the files read back.
#include "library/ModalAnswer.h"
#include "library/RecordFields.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowFixtures.h"
#include "platform/audio/AudioFormat.h"
#include "player/DeckRig.h"
#include "player/ui/PresetPanel.h"
#include "player/ui/TMp3ToWavForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>


namespace {

// Answers every modal window the run shows while it lives: the option window with "Make WAV
// Files", any other (a question) with the button captioned answer, and counts the questions.
class WavAnswers {
public:
    explicit WavAnswers(QString answer) : answer_(std::move(answer)) {}
    int questions = 0;
    // The texts of the questions, in order.
    QStringList texts;

private:
    void Answer(QWidget* modal) {
        if (auto* options = qobject_cast<TMp3ToWavForm*>(modal)) {
            options->MakeWavBtn->click();
            return;
        }
        ++questions;
        QStringList labels;
        for (const QLabel* label : modal->findChildren<QLabel*>())
            labels << label->text();
        texts << labels.join('\n');
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->isVisible() && button->text().remove('&') == answer_) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no " << answer_.toStdString() << " button";
        modal->close();
    }

    QString answer_;
    EveryModalAnswer every_{[this](QWidget* modal) { Answer(modal); }};
};

class PlayToWavRunTest : public PlayingRunFixture {
protected:
    void SetUp() override {
        // Unequal volume presets and band gains, so one track's settings would show in the next.
        WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 1, 0.3f),
                            {{Field::Volume, "65536"}, {Field::Eq5, "8"}}),
                      Track("Sun", "k1", WriteTone(scratch_.file("sun.wav"), 440, 1, 0.3f),
                            {{Field::Volume, "4096"}, {Field::Pitch, "2"}})});
        WriteUserFile("Velorand.ini", "[Volume]\r\nPreAmpVolume=16384\r\n[Equalizer]\r\nSlider04=-6\r\n");
        run_ = StartPlayingRun();
        run_->Window()->Frame().ShowPlayList();
        out_ = scratch_.file("Burn");
        QDir().mkpath(out_);
        run_->Settings().MP3ToWave.WavePath = out_;
        run_->Settings().MP3ToWave.PrefixWave = true;
        run_->Window()->Pane().AddAAItemToPlaylist(0, false);
        ASSERT_EQ(run_->Player()->Session().List.Count(), 2);
    }
    void TearDown() override {
        if (run_)
            PowerDown(*run_);
    }
    // "Make WAV Files" from the maintenance panel, and the ticks until the run leaves the mode.
    void MakeWavFiles(const QString& answer = "No", int* questions = nullptr, QStringList* texts = nullptr) {
        WavAnswers answers(answer);
        run_->Window()->MaintBtnsPnl()->Button("Mp3ToWavBtn")->click();
        EXPECT_TRUE(run_->Player()->WavMode());
        EXPECT_TRUE(WaitFor([&] {
            Ticks(*run_, 1);
            return !run_->Player()->WavMode();
        }, 30000)) << "the end of the play list leaves the mode";
        if (questions)
            *questions = answers.questions;
        if (texts)
            *texts = answers.texts;
    }
    QStringList Files() const { return QDir(out_).entryList(QDir::Files, QDir::Name); }
    QByteArray Bytes(const QString& name) const {
        QFile file(QDir(out_).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Ticks until the player has started a track.
    void PlayFirstTrack() {
        run_->Player()->Button("Play")->click();
        ASSERT_TRUE(WaitFor([&] {
            Ticks(*run_, 1);
            return run_->Player()->Session().State.TrackActive;
        }));
    }

    std::unique_ptr<ProgramRun> run_;
    QString out_;
};

// Each file is its own track's render from a fresh load: the gain, the bands and the pitch
// of the track before it or of the play before the run never reach it, so a run after a
// play that was paused, had its pitch turned and was stopped writes the same bytes again,
// under new names beside the first run's files.
TEST_F(PlayToWavRunTest, EveryRunRendersEachTrackAfreshUnderItsOwnName) {
    MakeWavFiles();
    ASSERT_EQ(Files(), (QStringList{"01 Dew.wav", "02 Sun.wav"}));
    const QByteArray dew = Bytes("01 Dew.wav"), sun = Bytes("02 Sun.wav");

    PlayFirstTrack();
    PresetPanel& presets = *run_->TrackSettings()->PresetControls();
    run_->Player()->Button("Pause")->click();
    presets.PitchSldr()->setValue(4);
    run_->Player()->Button("Stop")->click();
    ASSERT_EQ(run_->Player()->LoadedTrackKey(), "k0") << "stopped, and still loaded";

    MakeWavFiles();
    EXPECT_EQ(Files(), (QStringList{"01 Dew (2).wav", "01 Dew.wav", "02 Sun (2).wav", "02 Sun.wav"}));
    EXPECT_TRUE(Bytes("01 Dew.wav") == dew) << "the first run's files are left as they were";
    EXPECT_TRUE(Bytes("02 Sun.wav") == sun);
    EXPECT_TRUE(Bytes("01 Dew (2).wav") == dew) << "the same settings give the same bytes";
    EXPECT_TRUE(Bytes("02 Sun (2).wav") == sun);

    // Alone in the list, the second track renders as it did after the first, much louder one.
    run_->Player()->Session().List.DeleteTrackBtnClick({0});
    ASSERT_EQ(run_->Player()->Session().List.Count(), 1);
    MakeWavFiles();
    EXPECT_TRUE(Bytes("01 Sun.wav") == sun) << "nothing of the track before reaches a file";
}

// Edits left unsaved are asked about as at a change of track, and an open track-ends editor
// is closed: either way the run writes every track instead of holding after the first or
// ending at once.
TEST_F(PlayToWavRunTest, UnsavedEditsAndAnOpenTrackEndsEditorDoNotStopTheRun) {
    struct Case {
        const char* name;
        bool preset_edit;
        bool ends_editor;
        const char* answer;
        const char* stored_band;
    } cases[] = {
        {"a preset edit kept", true, false, "Yes", "3"},
        {"a preset edit dropped", true, false, "No", ""},
        {"the track-ends editor open", false, true, "Yes", ""},
    };
    TrackSettingsRun& settings = *run_->TrackSettings();
    PlayerState& state = run_->Player()->Session().State;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : Files())
            QFile::remove(QDir(out_).filePath(name));
        PlayFirstTrack();
        if (c.preset_edit) {
            QSlider* band = settings.PresetControls()->PresetEqSldr(0);
            band->setValue(3);
            emit band->sliderReleased();
            ASSERT_TRUE(state.PresetsUnsaved);
        }
        if (c.ends_editor) {
            settings.PresetControls()->SetTrackEndsBtn()->click();
            ASSERT_TRUE(state.TrackEndsEditing);
        }
        int questions = 0;
        MakeWavFiles(c.answer, &questions);
        EXPECT_EQ(questions, c.preset_edit ? 1 : 0);
        EXPECT_EQ(Files(), (QStringList{"01 Dew.wav", "02 Sun.wav"}));
        EXPECT_FALSE(state.PresetsUnsaved);
        EXPECT_FALSE(state.TrackEndsEditing);
        LibraryDatabase& db = run_->Window()->Database();
        EXPECT_EQ(db.Records().GetField(db.FindRecordByKey("k0"), Field::Eq1), c.stored_band);
        db.SetRecordField(db.FindRecordByKey("k0"), {}, Field::Eq1);
    }
}

// A destination folder that no user can write, root included (the kernel's /proc), chosen in
// the option window: the run into WAV files stops with a message that names the file and the
// reason; the program goes on, plays on the sound device, and a later run into a folder that
// can be written makes its files.
TEST_F(PlayToWavRunTest, AFolderThatCannotBeWrittenStopsTheRunAndTheProgramGoesOn) {
    const QString folder = "/proc";
    ASSERT_TRUE(QFileInfo(folder).isDir());
    run_->Settings().MP3ToWave.WavePath = folder;
    int questions = 0;
    QStringList texts;
    MakeWavFiles("OK", &questions, &texts);
    EXPECT_EQ(run_->Settings().MP3ToWave.WavePath, folder) << "the folder chosen";
    ASSERT_EQ(questions, 1) << texts.join("\n---\n").toStdString();
    EXPECT_TRUE(texts[0].contains(folder + "/01 Dew.wav")) << texts[0].toStdString();
    EXPECT_EQ(run_->Life().Stage(), RunStage::Running);
    EXPECT_TRUE(run_->Player()->Button("Play")->isEnabled());
    EXPECT_TRUE(run_->Window()->MaintBtnsPnl()->isEnabled());
    const QString log = QString::fromUtf8(ReadUserFile("EventLog.txt"));
    EXPECT_FALSE(log.contains("Wave out device encountered an unrecoverable problem"));
    EXPECT_TRUE(log.contains(folder + "/01 Dew.wav"));

    PlayFirstTrack();
    EXPECT_TRUE(run_->Player()->Output().IsInWaveDev(DeckOutput::Started)) << "on the sound device";
    run_->Player()->Button("Stop")->click();

    run_->Settings().MP3ToWave.WavePath = out_;
    MakeWavFiles();
    EXPECT_EQ(Files(), (QStringList{"01 Dew.wav", "02 Sun.wav"}));
}

}  // namespace
