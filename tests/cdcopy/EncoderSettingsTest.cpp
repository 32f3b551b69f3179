// The encoder page's rules without widgets: the lists of "Encoder.ini" or built in, the
// settings applied as the window is made, the mode, enabling, defaults, and the tag
// values and outcome of an encoder run.
#include "cdcopy/DAESettings.h"
#include "cdcopy/EncoderSettings.h"
#include "library/QtPrinters.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

// Gives the parsed lists of an "Encoder.ini" with this text. They are returned by value, because
// the scratch folder object lasts only for this call.
EncoderIni IniOf(const QByteArray& text) {
    ScratchDir dir;
    return EncoderIni::Read(dir.write("Encoder.ini", text));
}

// Values replace the built-in list of their type when the section has at least two lines. CBR has
// one line here and ABR has no section, so both fall back to the same two entries.
TEST(EncoderSettingsTest, QualityListsComeFromTheFileOnlyWithMoreThanOneLine) {
    const EncoderIni ini = IniOf("[PRESETS]\r\nStd=--preset standard\r\nOdd=a=b\r\n[CBR]\r\nOnly=-q 2\r\n"
                                 "[VBR]\r\nBest=-V 0\r\nGood=-V 2\r\nSmall=-V 6\r\n");
    EXPECT_EQ(ini.presets, (QStringList{"--preset standard", "a=b"})) << "the text after the first =";
    EXPECT_EQ(QualityList(BitRateType::CBR, ini), (QStringList{"", "-h"})) << "a single line is ignored";
    EXPECT_EQ(QualityList(BitRateType::ABR, ini), (QStringList{"", "-h"}));
    EXPECT_EQ(QualityList(BitRateType::VBR, ini), (QStringList{"-V 0", "-V 2", "-V 6"}));
    const QStringList built_in = QualityList(BitRateType::VBR, EncoderIni{});
    // The built-in VBR list runs from -V 9 down to -V 0, so position n stands for -V (9 - n). The
    // size is asserted first, as front and back need a list that isn't empty.
    ASSERT_EQ(built_in.size(), 10);
    EXPECT_EQ(built_in.front(), "-V 9");
    EXPECT_EQ(built_in.back(), "-V 0");
    EXPECT_TRUE(IniOf("").presets.isEmpty());
}

// The captions are padded unevenly, and entry 6 even ends in a blank, so BitRateOfEntry has to
// cope with blanks on both sides of the number. Settings hold the index, not the rate: 8 means
// 128.
TEST(EncoderSettingsTest, BitRateEntriesAndTheirRates) {
    const QStringList& entries = BitRateEntries();
    ASSERT_EQ(entries.size(), 14);
    EXPECT_EQ(entries[0], "  32  kbps");
    EXPECT_EQ(entries[6], "  96  kbps ");
    EXPECT_EQ(entries[8], "128  kbps");
    EXPECT_EQ(entries[13], "320  kbps");
    EXPECT_EQ(BitRateOfEntry(entries[6]), 96);
    EXPECT_EQ(BitRateOfEntry(entries[8]), 128);
}

// The string is made of the mode letter, the quality text and the rate, each with a blank in
// front. ABR passes its rate with --abr, the other two types with -b.
TEST(EncoderSettingsTest, StoredSettingsGiveTheParameterString) {
    const struct {
        const char* name;
        DAESettings settings;
        const char* parms;
        int mode;
    } cases[] = {
        {"first start: VBR cut from 8, -V 4", {}, " -m j -V 4 -b 48", 2},
        {"cbr stereo as stored",
         [] {
             DAESettings s;
             // Index 10 is 192 kbps; quality 1 is "-h" in the two-entry list, and mode 1 is "s".
             s.BitRate = 10;
             s.CbrAbrVbr = 0;
             s.Quality = 1;
             s.Mode = 1;
             return s;
         }(),
         " -m s -h -b 192", 1},
        {"abr, indexes beyond their lists cut",
         [] {
             DAESettings s;
             // Each index is cut to the end of its own list: 99 becomes 13 (320 kbps), quality 7
             // becomes 1 ("-h") and mode 9 becomes 3 ("d").
             s.BitRate = 99;
             s.CbrAbrVbr = 1;
             s.Quality = 7;
             s.Mode = 9;
             return s;
         }(),
         " -m d -h --abr 320", 3},
        {"presets ticked without presets: a blank",
         [] {
             DAESettings s;
             s.UsePreset = true;
             return s;
         }(),
         " ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderPageModel model{EncoderIni{}};
        model.Apply(c.settings);
        EXPECT_EQ(model.MakeLAMEParms(), c.parms);
        EXPECT_EQ(model.ModeIndex(), c.mode);
        // Store must write the values in use and not those read, so mode 9 goes back as 3 and type
        // 8 as 2.
        DAESettings stored;
        model.Store(stored);
        EXPECT_EQ(stored.Mode, c.mode);
        EXPECT_EQ(stored.CbrAbrVbr, model.BitRateTypeIndex());
    }
}

// The order of the calls matters: each step builds on the state left by the one before. Choosing
// VBR selects the middle of its ten entries, position 5. Position 3 gives joint stereo and the
// better position 7 plain stereo, both at 192.
TEST(EncoderSettingsTest, ModeFollowsBitRateAndVbrQualityUntilTheUserChooses) {
    EncoderPageModel model{EncoderIni{}};
    model.SetBitRate(10);  // 192
    model.SetBitRateType(2);
    EXPECT_EQ(model.QualityPosition(), 5) << "n div 2";
    model.SetQuality(3);  // -V 6
    EXPECT_EQ(model.ModeIndex(), 2);
    EXPECT_EQ(model.MakeLAMEParms(), " -m j -V 6 -b 192");
    model.SetQuality(7);  // -V 2
    EXPECT_EQ(model.ModeIndex(), 1);
    // The user's mono stays until another bit rate is set; then the mode is derived again and
    // becomes joint stereo at 64.
    model.SetModeIndex(0);
    EXPECT_EQ(model.MakeLAMEParms(), " -m m -V 2 -b 192");
    model.SetBitRate(4);  // 64: the rule chooses again
    EXPECT_EQ(model.MakeLAMEParms(), " -m j -V 2 -b 64");
    model.SetDefaults();
    EXPECT_EQ(model.MakeLAMEParms(), " -m j -h -b 128");
    EXPECT_TRUE(model.Encoding());
}

// With encoding on, the box stays usable, and either the user's own choices or the preset list is
// enabled. A tick without presets leaves the choices enabled. Switching encoding off disables all
// three, yet the parameter string is still built from the settings.
TEST(EncoderSettingsTest, EnablingByEncodingAndPresets) {
    const struct {
        const char* name;
        bool presets;
        bool use;
        bool encoding;
        EncoderPageModel::Enabling enabled;
        const char* parms;
    } cases[] = {
        {"own choices", true, false, true, {true, true, false}, " -m j -V 4 -b 48"},
        {"presets in use", true, true, true, {true, false, true}, " --preset standard"},
        {"ticked without presets", false, true, true, {true, true, false}, " "},
        {"encoding off", true, true, false, {false, false, false}, " --preset standard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderIni ini;
        if (c.presets)
            ini.presets = {"--preset standard", "--preset extreme"};
        EncoderPageModel model{ini};
        DAESettings settings;
        settings.UsePreset = c.use;
        settings.EnableMP3 = c.encoding;
        model.Apply(settings);
        const EncoderPageModel::Enabling enabled = model.Enabled();
        EXPECT_EQ(enabled.use_presets_box, c.enabled.use_presets_box);
        EXPECT_EQ(enabled.choices, c.enabled.choices);
        EXPECT_EQ(enabled.preset_list, c.enabled.preset_list);
        EXPECT_EQ(model.MakeLAMEParms(), c.parms);
    }
}

// The album artist is trimmed before the comparison, so " Ana " and "Ana" are the same artist and
// leave the comment empty. A different track artist becomes Artist, and the album artist moves to
// the comment behind "@". The track index counts from 0, so 2 is written as "3".
TEST(EncoderSettingsTest, TagValuesOfAnEncodedTrack) {
    const struct {
        const char* track_artist;
        const char* artist;
        const char* comment;
    } cases[] = {{"", "Ana", ""}, {"Ana", "Ana", ""}, {"Guest", "Guest", "@Ana"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track_artist);
        const TMyMpegInfo info = EncodedTrackTag({" Ana ", c.track_artist, " Morning ", 2, "Sun", " 1999 ", "Jazz"});
        EXPECT_EQ(info.Artist, c.artist);
        EXPECT_EQ(info.Comment, c.comment);
        EXPECT_EQ(info.AlbumArtist, "Ana");
        EXPECT_EQ(info.Album, "Morning");
        EXPECT_EQ(info.TrackNo, "3");
        EXPECT_EQ(info.Title, "Sun");
        EXPECT_EQ(info.Year, "1999");
        EXPECT_EQ(info.Genre, "Jazz");
    }
}

// The arguments are a normal end, the exit code and whether the output file exists. All three must
// hold, so a file left behind by a run that broke off doesn't count as a result.
TEST(EncoderSettingsTest, AnEncoderRunCountsOnlyWithExitCodeZeroAndItsFile) {
    EXPECT_TRUE(EncoderRunSucceeded(true, 0, true));
    EXPECT_FALSE(EncoderRunSucceeded(true, 1, true)) << "a failed run's file is not whole";
    EXPECT_FALSE(EncoderRunSucceeded(true, 0, false));
    EXPECT_FALSE(EncoderRunSucceeded(false, 0, true)) << "killed or crashed";
}

}  // namespace
