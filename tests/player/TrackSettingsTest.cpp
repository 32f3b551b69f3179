// The loaded track's presets and track ends on the real decks: one track of a 6-second
// tone loaded by the loader, the models driven as their controls drive them.
#include "PlayerParts.h"
#include "library/RecordFields.h"
#include "player/AudioPresets.h"
#include "player/NormaliseScan.h"
#include "player/TrackEndsEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Loads one track on real decks, calls AudioPresets and TrackEndsEditor as the sliders and buttons
// would, and checks the outcome in the sound, the stored record and the view. LoadTrack writes the
// record, rebuilds the key index and loads row 0, and a test that needs a track calls it first.
// Edits then change the player state and the decks, and a save writes them to the record. The view
// here keeps the last message, button colour and cover state so that the tests can read them.
class RecordingPresetView : public PresetView {
public:
    void ShowPresetPositions() override {}
    void ShowMasterPositions() override {}
    void ShowControlMessage(const QString& text) override { message = text; }
    // Hiding empties the message, so an empty string means that no message is showing.
    void HideControlMessage() override { message.clear(); }
    void SetSaveButtonColour(Rgb colour) override { save = colour; }
    void ShowPresetCover(bool open) override { cover_open = open; }
    QString message;
    Rgb save = 0;
    bool cover_open = false;
};

// The player parts are a base class and so are built before the two models, which take them in
// their constructors.
class TrackSettingsTest : public ::testing::Test, protected PlayerParts<FakePlayer> {
protected:
    TrackSettingsTest()
        : presets(db, settings, state, loader, transport, rig.decks, cover_countdown),
          ends(db, state, loader, transport, rig.decks, rig.output, display, settings) {
        presets.SetView(&view);
        // 16384 is unity, so a measured level depends on the equalizer and the track's volume
        // alone.
        settings.Volume.PreAmpVolume = 16384;
    }

    // Loads the one track (a 1000 Hz tone unless file is given), with these stored fields,
    // and plays ms of it.
    void LoadTrack(std::initializer_list<std::pair<int, QString>> fields, int play_ms = 0, QString file = {}) {
        // The tone lasts 6 seconds, matching the 6000 ms in the record, so the load finds no
        // duration to correct.
        if (file.isEmpty())
            file = WriteTone(dir.file("dew.wav"), 1000, 6, 0.2f);
        // The test's fields are laid over these defaults and can replace them.
        db.Records().Append(WithFields(RecordLine({{Field::AlbumArtist, "Ana"},
                                                   {Field::Track, "Dew"},
                                                   {Field::DbKey, "k0"},
                                                   {Field::ViewMark, "1"},
                                                   {Field::FileName, file},
                                                   {Field::PlayTime, "6000"},
                                                   {Field::DrvType, "3"}}),
                                       fields));
        db.RebuildKeyIndex();
        // Row 0 is this track only if the table was empty, so a test that loads a second time has
        // to clear the table first.
        loader.LoadPlayer(0);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(loader.LoadedTrackKey, "k0");
        if (play_ms > 0)
            rig.Play(play_ms);
    }

    // The presets change this counter through the constructor argument, so it is declared before
    // them.
    int cover_countdown = 0;
    RecordingPresetView view;
    AudioPresets presets;
    TrackEndsEditor ends;
};

TEST_F(TrackSettingsTest, EachBandSoundsWithTheSumOfItsMasterAndTrackGains) {
    // The middle of band 6, 1000 to 1800 Hz.
    LoadTrack({}, 0, WriteTone(dir.file("mid.wav"), 1342, 6, 0.2f));
    // The two gains add up in decibels: 8 + 8 = 16 gives 0.2 × 10^(16/20), about 1.26. -8 and 8
    // cancel out and leave 0.2.
    const struct {
        int master, preset;
        double db;
    } cases[] = {{8, 8, 16}, {-8, 8, 0}, {3, -5, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        // Bands count from 0 here, so index 5 is band 6.
        presets.MasterEqSldrChange(5, c.master);
        presets.PresetEqSldrChange(5, c.preset);
        EXPECT_EQ(rig.decks.EqualizerStage.BandGain(5), c.db);
        // Drops the sound recorded with the last case's gains. The level is then read from 300 ms
        // on, which gives the new gain time to settle.
        rig.recorder.samples.clear();
        rig.Play(400);
        EXPECT_NEAR(rig.recorder.Amplitude(1342, 300), 0.2 * std::pow(10, c.db / 20), 0.02 * std::pow(10, c.db / 20));
    }
    EXPECT_EQ(cover_countdown, PresetCoverSeconds) << "an edit keeps the cover open";
}

// A tone in the middle of each band, all at once; a band's gain holds across its own edges
// and hardly reaches the bands beside it, whatever frequency its slider shows.
TEST_F(TrackSettingsTest, EachBandActsBetweenItsEdgesAndSparesItsNeighbours) {
    // These are geometric middles: band 6 runs from 1000 to 1800 Hz, and the square root of 1000 ×
    // 1800 is about 1342.
    constexpr std::array<double, 10> kMiddles{50, 141, 268, 465, 775, 1342, 2437, 4450, 8124, 15592};
    // Ten tones at 0.04 add up to at most 0.4, well inside full scale.
    constexpr float kAmp = 0.04f;
    const size_t frames = size_t(6 * kSampleRate);
    std::vector<float> tones(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
        double v = 0;
        for (double hz : kMiddles)
            v += kAmp * std::sin(2 * std::numbers::pi * hz * double(i) / kSampleRate);
        // The same value goes to both channels, with the samples interleaved two to a frame.
        tones[2 * i] = tones[2 * i + 1] = float(v);
    }
    WaveFileWriter writer;
    writer.SetFileName(dir.file("bands.wav"));
    writer.Open();
    writer.Write(std::span<const float>(tones));
    // Closed before the load, so that the deck opens a finished file.
    writer.Close();
    LoadTrack({}, 0, dir.file("bands.wav"));

    // Hann-windowed, so the other nine tones do not leak into the one measured.
    const auto levels_db = [&] {
        rig.recorder.samples.clear();
        // The 500 ms are 200 left to settle and 300 measured. One flat reading and ten cut ones
        // use 5500 ms of the 6000 ms file, so a longer reading would run past its end.
        rig.Play(500);
        const size_t first = size_t(MsToFrames(200)), count = size_t(MsToFrames(300));
        std::array<double, 10> levels{};
        for (size_t t = 0; t < kMiddles.size(); ++t) {
            // Correlates the sound with a cosine and a sine at one tone's frequency. The length of
            // the pair gives the level whatever the phase, so the reading may begin anywhere in
            // the wave.
            const double w = 2 * std::numbers::pi * kMiddles[t] / kSampleRate;
            double re = 0, im = 0;
            for (size_t i = 0; i < count; ++i) {
                // Takes the left channel; the right one carries the same tones.
                const double x = rig.recorder.samples[2 * (first + i)] *
                                 (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count)));
                re += x * std::cos(w * double(i));
                im -= x * std::sin(w * double(i));
            }
            // The sum is not scaled to a true level, which does no harm because the checks compare
            // differences between two readings of equal length.
            levels[t] = 20 * std::log10(std::hypot(re, im));
        }
        return levels;
    };
    const std::array<double, 10> flat = levels_db();
    for (int band = 0; band < 10; ++band) {
        SCOPED_TRACE(testing::Message() << "band " << band + 1 << " at -8 dB");
        presets.MasterEqSldrChange(band, -8);
        const std::array<double, 10> cut = levels_db();
        // Back to 0 before the next band, or the cuts would pile up and spoil the comparison with
        // the flat reading.
        presets.MasterEqSldrChange(band, 0);
        EXPECT_NEAR(cut[size_t(band)] - flat[size_t(band)], -8, 1);
        // The first and last band have one neighbour each; the index outside the range is skipped.
        for (int next : {band - 1, band + 1}) {
            if (next < 0 || next > 9)
                continue;
            SCOPED_TRACE(testing::Message() << "tone of band " << next + 1);
            EXPECT_LE(std::abs(cut[size_t(next)] - flat[size_t(next)]), 2);
        }
    }
}

TEST_F(TrackSettingsTest, WithoutALoadedTrackTheSlidersReachNeitherTheChainNorSave) {
    // No track has been loaded, so these edits have nothing to act on and must leave the decks and
    // the save state unchanged.
    presets.PresetEqSldrChange(0, 6);
    presets.PitchSldrChange(4);
    presets.SldrTrackEnd();
    EXPECT_EQ(rig.decks.EqualizerStage.BandGain(0), 0);
    EXPECT_EQ(rig.decks.PitchControl.GetPitch(), 0);
    EXPECT_FALSE(presets.CheckAudioPresets());
    EXPECT_EQ(view.save, PresetsSavedColour);
}

TEST_F(TrackSettingsTest, StoredPresetsCompareWithTheirEmptyAndZeroMeanings) {
    // Empty band fields are 0; a stored volume of 0 is unity.
    LoadTrack({{Field::Volume, "0"}, {Field::Pitch, "-2"}, {Field::Eq4, "4"}});
    // The stored volume of 0 loads as 16384. It must compare as equal, or a track would look
    // changed right after its load.
    EXPECT_FALSE(presets.CheckAudioPresets());
    // Index 3 is Eq4, stored as 4, so a value of 3 is a real difference.
    presets.PresetEqSldrChange(3, 3);
    EXPECT_TRUE(presets.CheckAudioPresets());
    EXPECT_TRUE(state.PresetsUnsaved);
    EXPECT_EQ(view.save, PresetsUnsavedColour);
    presets.PresetCoverPnlClick();
    ASSERT_TRUE(presets.CoverOpen());
    presets.ClosePresetCover();
    EXPECT_TRUE(presets.CoverOpen()) << "unsaved presets keep the cover open";
    presets.SaveTrackAudioSettingsBtnClick();
    EXPECT_FALSE(state.PresetsUnsaved);
    EXPECT_EQ(db.Records().GetField(0, Field::Eq4), "3");
    // Saving writes the whole set: the volume was not edited, yet its stored 0 becomes the 16384
    // it stands for.
    EXPECT_EQ(db.Records().GetField(0, Field::Volume), "16384");
    presets.ClosePresetCover();
    EXPECT_FALSE(presets.CoverOpen());
}

TEST_F(TrackSettingsTest, ZeroButtonsZeroRevertAndRestoreWithoutTheAverage) {
    LoadTrack({{Field::Volume, "8000"}, {Field::Pitch, "3"}, {Field::Eq1, "1"}});
    // The average is cut to a whole number before it is taken off. Five bands at 3 average 1.5,
    // cut to 1, so 3 becomes 2 and 0 becomes -1. Seven bands at -1 average -0.7, cut to 0, and
    // nothing changes.
    const struct {
        std::array<int, 10> before;
        std::array<int, 10> restored;
    } bands[] = {
        {{3, 3, 3, 3, 3, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, -1, -1, -1, -1, -1}},
        {{-1, -1, -1, -1, -1, -1, -1, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    };
    for (const auto& c : bands) {
        SCOPED_TRACE(c.before[0]);
        for (int i = 0; i < 10; ++i)
            presets.PresetEqSldrChange(i, c.before[size_t(i)]);
        // The first click zeroes the bands and sets the flag; with the flag set, the same click
        // brings them back.
        presets.ClearPresetEqBtnMouseUp(false);
        EXPECT_EQ(presets.PresetBand(0), 0);
        EXPECT_TRUE(presets.PresetEqZeroed);
        presets.ClearPresetEqBtnMouseUp(false);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(presets.PresetBand(i), c.restored[size_t(i)]) << "band " << i;
    }
    presets.ClearPresetEqBtnMouseUp(true);
    EXPECT_EQ(presets.PresetBand(0), 1) << "the alternate click reverts to the stored bands";

    // Pitch and volume: the plain click reverts, the alternate one zeroes; a second click restores.
    presets.PitchSldrChange(-4);
    presets.ZeroPresetPitchBtnMouseUp(false);
    EXPECT_EQ(presets.PitchPosition(), 3);
    EXPECT_EQ(rig.decks.PitchControl.GetPitch(), 3);
    // Restores the -4 that was there before the revert, not the stored 3.
    presets.ZeroPresetPitchBtnMouseUp(false);
    EXPECT_EQ(presets.PitchPosition(), -4);
    presets.ZeroPresetPitchBtnMouseUp(true);
    EXPECT_EQ(presets.PitchPosition(), 0);
    presets.PresetVolSldrChange(30000);
    presets.ZeroPresetVolBtnMouseUp(false);
    EXPECT_EQ(presets.VolumePosition(), 8000);
    presets.ZeroPresetVolBtnMouseUp(false);
    // The volume is back at 30000 here. Its zero is 0 dB, so the alternate click gives 16384 and
    // not 0.
    presets.ZeroPresetVolBtnMouseUp(true);
    EXPECT_EQ(presets.VolumePosition(), 16384);

    // The master curve comes back without its average.
    for (int i = 0; i < 10; ++i)
        presets.MasterEqSldrChange(i, i < 5 ? 3 : 0);
    // One button does both: the first click zeroes the curve, the second restores it less its
    // average, 1.5 cut to 1.
    presets.ResetMasterEqBtnClick();
    EXPECT_EQ(settings.Equalizer.Slider[0], 0);
    presets.ResetMasterEqBtnClick();
    EXPECT_EQ(settings.Equalizer.Slider[0], 2);
    EXPECT_EQ(settings.Equalizer.Slider[9], -1);
}

TEST_F(TrackSettingsTest, DraggingShowsTheValueOnTheMessageLine) {
    // The volume shows as a power ratio in decibels with one significant digit. 49152 / 16384 = 3
    // is 4.77 dB and shows as 5.0; 1000 / 16384 is about -12.1 dB and shows as -1E+1.
    const struct {
        bool bypass;
        std::function<void()> drag;
        const char* text;
    } cases[] = {
        {false, [this] { presets.BandSldrTrack(true, 5, 4); }, "[ Track Filter << 1000Hz >> Gain = 4 dB ]"},
        {false, [this] { presets.BandSldrTrack(false, 0, -8); }, "[ Filter << 32Hz >> Gain = -8 dB ]"},
        {true, [this] { presets.BandSldrTrack(true, 0, 1); }, "[ Equalizer is Bypassed ]"},
        {false, [this] { presets.PitchSldrTrack(-3); }, "[ Pitch Change = -3 ]"},
        {true, [this] { presets.PitchSldrTrack(2); }, "[ Pitch Control is Bypassed ]"},
        {false, [this] { presets.PresetVolSldrTrack(65536); }, "[ Volume = 6.0 dB ]"},
        {false, [this] { presets.PresetVolSldrTrack(49152); }, "[ Volume = 5.0 dB ]"},
        {false, [this] { presets.PresetVolSldrTrack(16384); }, "[ Volume = 0.0 dB ]"},
        {false, [this] { presets.PresetVolSldrTrack(1000); }, "[ Volume = -1E+1 dB ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The one bypass setting governs the messages of both the equalizer and the pitch slider.
        settings.Performance.BypassEq = c.bypass;
        c.drag();
        EXPECT_EQ(view.message, c.text);
        EXPECT_TRUE(presets.MessageShowing());
    }
    presets.SldrTrackEnd();
    EXPECT_TRUE(view.message.isEmpty());
}

TEST_F(TrackSettingsTest, DigitsShowAndReadMinutesSecondsAndHundredths) {
    // 83450 ms is 01:23.45. The fade editors have no minutes, so the same value reads back as
    // 23450. Anything below a hundredth is cut off: 1234 gives 1230.
    const struct {
        EndsEditor editor;
        qint64 ms;
        qint64 read;
    } cases[] = {
        {EndsEditor::Start, 83450, 83450},  {EndsEditor::End, 5999990, 5999990},
        {EndsEditor::FadeIn, 83450, 23450}, {EndsEditor::FadeOut, 59990, 59990},
        {EndsEditor::Start, 1234, 1230},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        ends.MSecsToDigits(c.editor, c.ms);
        EXPECT_EQ(ends.DigitsToMSecs(c.editor), c.read);
    }
    ends.MSecsToDigits(EndsEditor::Start, 83450);
    // Digits are numbered by their place in 01:23.45, so numbers 2 and 5 fall on the separators.
    EXPECT_EQ(ends.Digit(EndsEditor::Start, 1), 1);
    EXPECT_EQ(ends.Digit(EndsEditor::Start, 3), 2);
    EXPECT_EQ(ends.Digit(EndsEditor::Start, 7), 5);
}

TEST_F(TrackSettingsTest, DigitClicksCarryWrapAndKeepTheMarksInOrder) {
    LoadTrack({{Field::PlayTime, "6000"}});
    // The limits below come from these values: a 6000 ms file whose end is at 5000, with a 500 ms
    // fade-out after it.
    state.TrackEnd = 5000;
    state.FadeOutLength = 500;
    ends.TSShowAll();
    // 9 seconds rolls into 10; the seconds tens carry into the minutes at 6.
    ends.MSecsToDigits(EndsEditor::Start, 9000);
    ends.TSL8MouseUp(EndsEditor::Start, 4, true);
    EXPECT_EQ(state.TrackStart, 5000) << "10 s is limited to the end less the fade-in";
    EXPECT_EQ(ends.DigitsToMSecs(EndsEditor::Start), 5000) << "the limited value is shown";
    // Put back to 0 so that the fade-in has the full 5000 ms before the end as its room.
    state.TrackStart = 0;
    // The top digit of a fade wrapped forward: its maximum, limited to the room.
    ends.MSecsToDigits(EndsEditor::FadeIn, 50000);
    // Raising the tens digit from 50 seconds passes the top of the range. The maximum is then
    // limited to 5000, the end less the start.
    ends.TSL8MouseUp(EndsEditor::FadeIn, 3, true);
    EXPECT_EQ(state.FadeInLength, 5000);
    state.FadeInLength = 0;
    ends.MSecsToDigits(EndsEditor::FadeIn, 0);
    ends.TSL8MouseUp(EndsEditor::FadeIn, 7, false);
    EXPECT_EQ(state.FadeInLength, 0) << "a backward wrap gives 0";
    // The end never passes the file's length less the fade-out.
    ends.MSecsToDigits(EndsEditor::End, 5990);
    // Raising the tenths makes 6090. With a fade-out of 500 in a 6000 ms file, the end can be at
    // most 5500.
    ends.TSL8MouseUp(EndsEditor::End, 6, true);
    EXPECT_EQ(state.TrackEnd, 5500);
    // A fade-out beyond the room after the end moves the end earlier...
    ends.MSecsToDigits(EndsEditor::FadeOut, 1990);
    // The new fade of 2090 needs more than the 500 ms after the end at 5500, so the end moves back
    // to 3910.
    ends.TSL8MouseUp(EndsEditor::FadeOut, 6, true);
    EXPECT_EQ(state.FadeOutLength, 2090);
    EXPECT_EQ(state.TrackEnd, 6000 - 2090);
    // ...unless the start and the fade-in stand in the way: then the fade is cut to the room.
    state.TrackStart = 3800;
    ends.MSecsToDigits(EndsEditor::FadeOut, 5000);
    // A fade of 6000 would push the end back to 0, before the start at 3800. The end stays at 3910
    // and the fade gets the 2090 ms left after it.
    ends.TSL8MouseUp(EndsEditor::FadeOut, 4, true);
    EXPECT_EQ(state.FadeOutLength, 2090);
    EXPECT_EQ(state.TrackEnd, 3910);
    EXPECT_TRUE(state.TrackEndsUnsaved);
}

TEST_F(TrackSettingsTest, SavingStoresTheEndOfTheFileAsMinusOneAndConsistentMarks) {
    // An end equal to the 6000 ms duration is stored as -1, and a start or fade of 0 as an empty
    // field. In the last row the negative fades become empty and the end of 1500 is raised to the
    // start at 2000.
    const struct {
        const char* stored_end;
        qint32 start, fade_in, end, fade_out;
        const char* f22;
        const char* f23;
        const char* f24;
        const char* f25;
        bool changed_before;
    } cases[] = {
        {"-1", 0, 0, 6000, 0, "", "-1", "", "", false},
        {"5000000", 0, 0, 6000, 0, "", "-1", "", "", false},
        {"-1", 1000, 200, 4000, 700, "1000", "4000", "200", "700", true},
        // A fade-in recorded before the start mark, an end before the start: put in order.
        {"-1", 2000, -300, 1500, -20, "2000", "2000", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f23);
        // LoadTrack loads row 0, so the record of the last case has to go first.
        db.ClearTable();
        LoadTrack({{Field::EndTime, c.stored_end}});
        // Writes the state directly and so goes round the editor's limits, which is how marks in
        // the wrong order reach the save.
        state.TrackStart = c.start;
        state.FadeInLength = c.fade_in;
        state.TrackEnd = c.end;
        state.FadeOutLength = c.fade_out;
        // Checked before the save, against the stored fields. A stored end of 5000000 was limited
        // to 6000 by the load, and this does not count as a change.
        EXPECT_EQ(ends.TrackEndsChanged(), c.changed_before);
        ends.TSSaveClick();
        const QString line = db.Records().At(0);
        EXPECT_EQ(GetField(line, Field::StartTime), c.f22);
        EXPECT_EQ(GetField(line, Field::EndTime), c.f23);
        EXPECT_EQ(GetField(line, Field::FadeInDur), c.f24);
        EXPECT_EQ(GetField(line, Field::FadeOutDur), c.f25);
        EXPECT_FALSE(state.TrackEndsUnsaved);
    }
}

TEST_F(TrackSettingsTest, RecordingTakesThePlayPositionAndTestPlayJumpsOnlyOnLongTracks) {
    LoadTrack({}, 1000);
    // Pressing the fade-out's record button sets the end mark at the play position, since the fade
    // begins where the track's end mark lies.
    ends.TSRecMouseDown(EndsEditor::FadeOut);
    EXPECT_NEAR(state.TrackEnd, 1000, 60);
    rig.Play(500);
    // While the button is held, the fade-out grows with the play position: 500 ms after the press,
    // it is about 500 long.
    ends.RecordTrackEnds();
    ends.TSRecMouseUp(EndsEditor::FadeOut);
    EXPECT_NEAR(state.FadeOutLength, 500, 60) << "pressed where the fade begins, released where it ends";
    EXPECT_TRUE(state.TrackEndsUnsaved);
    ends.TSRstClick(EndsEditor::End);
    // The unsaved flag drops once both recorded marks are back at their stored values.
    ends.TSRstClick(EndsEditor::FadeOut);
    EXPECT_EQ(state.TrackEnd, 6000) << "an end of -1 resets to the duration";
    EXPECT_FALSE(state.TrackEndsUnsaved);

    // A length of exactly 20000 ms still does not jump. The ends lie beyond the 6-second file, so
    // the check is on the pending flag and not on the sound.
    const struct {
        qint32 end;
        bool jump;
    } cases[] = {{25000, true}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // Clears the start and the fade-in, so that the length under test is the end value alone.
        state.TrackStart = 0;
        state.FadeInLength = 0;
        state.TrackEnd = c.end;
        ends.TSTestClick();
        EXPECT_EQ(state.TestPlayJumpPending, c.jump);
    }
}

TEST(NormVolumeForPeak, LiftsTheTrackTowardsFullScaleUpToFourTimesThePower) {
    // The volumes follow 16384 × 32767 / peak with a ceiling of 65536. A peak of 8192 gives 65534,
    // while 8191 would give 65542 and is held at the ceiling. A peak of 32768 gives 16383.5 and
    // comes out as 16384. Silence, a peak of 0, has no quotient and gets the ceiling.
    const struct {
        int peak, volume;
    } cases[] = {{16384, 32767}, {32767, 16384}, {32768, 16384}, {8192, 65534}, {8191, 65536}, {0, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_EQ(NormVolumeForPeak(c.peak), c.volume);
    }
}

}  // namespace
