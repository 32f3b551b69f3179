// The play-time digits in the running program: tracks of silence on the null sound device,
// the time read from the display's own digit controls after the player timer's ticks.
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A WAV file of that many seconds of silence, 16-bit stereo at 44100 Hz. Its samples are
// left unwritten (a sparse file), so an hour and a half costs no disk.
QString WriteSilence(const QString& path, qint64 seconds) {
    const quint32 data = quint32(seconds * 44100 * 4);
    QByteArray header;
    const auto le = [&header](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header += char((value >> (8 * i)) & 0xFF);
    };
    header += "RIFF";
    le(36 + data, 4);
    header += "WAVEfmt ";
    le(16, 4);
    le(1, 2);          // PCM
    le(2, 2);          // channels
    le(44100, 4);      // frames a second
    le(44100 * 4, 4);  // bytes a second
    le(4, 2);          // bytes a frame
    le(16, 2);         // bits a sample
    header += "data";
    le(data, 4);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    EXPECT_TRUE(file.resize(header.size() + qint64(data)));
    return path;
}

// The digits as signed seconds, negative while counting down.
int ShownSeconds(const QString& digits) {
    const bool minus = digits.startsWith('-');
    const QString time = minus ? digits.mid(1) : digits;
    const int seconds = time.left(2).toInt() * 60 + time.mid(3, 2).toInt();
    return minus ? -seconds : seconds;
}

class PlayTimeRunTest : public PlayingRunFixture {
protected:
    // Plays the library record with that key as a track-list double-click does.
    static bool Play(ProgramRun& run, const QString& key) {
        const int record = run.Window()->Database().FindRecordByKey(key);
        EXPECT_GE(record, 0) << key.toStdString();
        run.Player()->Session().Player.TrackListDblClick(record);
        return WaitFor([&] {
            Ticks(run, 1);
            return run.Player()->LoadedTrackKey() == key && run.Player()->Session().State.TrackActive;
        });
    }
    // A run whose play list holds a short track "k0" and then a 3-minute one, "k3".
    std::unique_ptr<ProgramRun> StartOnTwoTracks(qint64 short_seconds) {
        WriteLibrary({Track("Short", "k0", WriteSilence(scratch_.file("short.wav"), short_seconds)),
                      Track("Three", "k3", WriteSilence(scratch_.file("three.wav"), 180), {{Field::TrackNo, "02"}})});
        auto run = StartedRun();
        run->Window()->Pane().AddAAItemToPlaylist(0, false);
        return run;
    }
};

TEST_F(PlayTimeRunTest, TheDigitsShowTheTimeOfTheTrackAtItsPositionCountingUpOrDown) {
    WriteLibrary({Track("Mark", "kmark", WriteSilence(scratch_.file("mark.wav"), 10), {{Field::StartTime, "4000"}}),
                  Track("Three", "k3", WriteSilence(scratch_.file("three.wav"), 180), {{Field::TrackNo, "02"}}),
                  Track("Long", "k101", WriteSilence(scratch_.file("long.wav"), 6100), {{Field::TrackNo, "03"}})});
    auto run = StartedRun();
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    PlayerSession& session = run->Player()->Session();
    // Each row is played paused, so the time stands still at the place sought; the places
    // lie mid-second, away from a change of the digits.
    const struct {
        const char* name;
        const char* key;
        bool count_up;
        qint64 seek;  // ms in the file; -1: none
        const char* want;
    } cases[] = {
        {"a track with a start mark starts at 0", "kmark", true, -1, "00:00"},
        {"and counts from its mark", "kmark", true, 6500, "00:02"},
        {"the time left runs to its end", "kmark", false, 6500, "-00:03"},
        {"a minute into a 3-minute track", "k3", true, 60500, "01:00"},
        {"a 3-minute track at 1 minute counting down", "k3", false, 59500, "-02:00"},
        {"minutes beyond 99 show modulo 100", "k101", true, 6010500, "00:10"},
        {"and so does a long time left", "k101", false, 500, "-01:39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run->Settings().Display.TimeCountUp = c.count_up;
        if (run->Player()->LoadedTrackKey() != c.key) {
            ASSERT_TRUE(Play(*run, c.key));
            session.Player.PauseBtnClick();
        }
        if (c.seek >= 0) {
            session.Player.TrackPosSldrTrack();
            session.Player.TrackPosSldrTrackEnd(c.seek);
        }
        Ticks(*run, 2);
        EXPECT_TRUE(run->Player()->Output().IsInWaveDev(DeckOutput::Paused));
        EXPECT_EQ(Digits(display).toStdString(), c.want);
    }
    PowerDown(*run);
}

TEST_F(PlayTimeRunTest, EachTrackCountsFromItsOwnStartAndNeverFallsBackWhileItPlays) {
    auto run = StartOnTwoTracks(3);
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();

    // The first track plays to its end, and the next one starts on its own.
    int last_shown = 0;
    QStringList fell_back;
    ASSERT_TRUE(WaitFor(
        [&] {
            Ticks(*run, 1);
            if (run->Player()->LoadedTrackKey() != "k0" || !run->Player()->Session().State.TrackActive)
                return run->Player()->LoadedTrackKey() == "k3";
            const int shown = ShownSeconds(Digits(display));
            if (shown < last_shown)
                fell_back << Digits(display);
            last_shown = std::max(last_shown, shown);
            return false;
        },
        30000));
    EXPECT_TRUE(fell_back.isEmpty()) << fell_back.join(' ').toStdString();
    EXPECT_GE(last_shown, 2);
    Ticks(*run, 1);
    EXPECT_LE(ShownSeconds(Digits(display)), 1) << Digits(display).toStdString() << ": the new track starts at 0";

    // Counting down, the time left is the new track's.
    QTest::mouseClick(display.PlayingTimePnl(), Qt::LeftButton);
    ASSERT_FALSE(run->Settings().Display.TimeCountUp);
    EXPECT_LE(ShownSeconds(Digits(display)), -170) << Digits(display).toStdString();
    PowerDown(*run);
}

TEST_F(PlayTimeRunTest, AfterACrossFadeTheDigitsShowTheNewDecksTrack) {
    auto run = StartOnTwoTracks(4);
    WindowPlayerDisplay& display = run->Player()->DisplayPanel();
    PlayerSession& session = run->Player()->Session();
    MainSettings& settings = run->Settings();
    settings.Buttons.CrossFade = true;
    settings.CrossFade.BeforeEnd = 2000;
    settings.CrossFade.FadeOut = 2000;
    settings.Display.TimeCountUp = false;

    ASSERT_TRUE(WaitFor(
        [&] {
            Ticks(*run, 1);
            return run->Player()->LoadedTrackKey() == "k3" && session.State.TrackActive;
        },
        30000));
    EXPECT_TRUE(session.OtherPortActive()) << "the first track still fades out";
    Ticks(*run, 1);
    EXPECT_LE(ShownSeconds(Digits(display)), -170) << Digits(display).toStdString();
    QTest::mouseClick(display.PlayingTimePnl(), Qt::LeftButton);
    EXPECT_LE(ShownSeconds(Digits(display)), 1) << Digits(display).toStdString();
    PowerDown(*run);
}

}  // namespace
