/*
 * Checks how the player's settings are read from an ini file, corrected and written back. Most of
 * it rests on one table, Keys(), which gives for a key its load phase, its default, a good stored
 * text and a bad one; several tests walk that table, while the others take up one rule each with
 * cases of their own. A start runs ReadProgramSection, then load phase 1, then phase 2, and that
 * order counts: phase 2 uses the shut-down flag the first step read and falls back on the values
 * already held. Each test works in its own scratch folder, so no file is shared between them.
 */
#include "platform/IniFile.h"
#include "player/MainSettings.h"
#include "player/CacheFolders.h"
#include "support/ScratchDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace {

// The Text overloads turn a field into the form the ini file uses, so that fields of different
// types can be compared with the texts of one table. The qint64 one serves the cache size, whose
// stored 250000000000 does not fit an int.
QString Text(int value) { return QString::number(value); }
QString Text(qint64 value) { return QString::number(value); }
QString Text(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString Text(const QString& value) { return value; }

// A macro because the argument is a path such as Equalizer.Slider[0], which a pointer to member
// cannot express. The type of the member picks the Text overload, so a new field of another type
// needs its own overload.
#define FIELD(member) [](const MainSettings& s) { return Text(s.member); }

// Lock-down strings: nothing disabled; only help and mute hidden; two stored examples.
const QByteArray kZeros70Text(70, '0');
// A lock-down string holds 70 characters, one flag each, so the literal and the filler must add up
// to 70: here 3 + 67. Help and mute are the flags at index 1 and 2.
const QByteArray kHelpMuteHiddenText = "011" + QByteArray(67, '0');
const QByteArray kSomeDisabledText = "1010" + QByteArray(66, '0');
// The flag at the far end, 4 + 65 + 1 = 70, would show a string cut short on its way through the
// file.
const QByteArray kSomeHiddenText = "0001" + QByteArray(65, '0') + '1';
// The QString forms are for comparing with fields. The byte arrays above stay alive next to them
// because the key table keeps raw pointers into two of them.
const QString kZeros70 = QString::fromLatin1(kZeros70Text);
const QString kHelpMuteHidden = QString::fromLatin1(kHelpMuteHiddenText);
const QString kSomeDisabled = QString::fromLatin1(kSomeDisabledText);
const QString kSomeHidden = QString::fromLatin1(kSomeHiddenText);

// One row of the key table. The stored text has to differ from the fallback, or a key that is not
// read at all would still pass, and it has to be in the exact form a save writes, since the saved
// file is compared with it.
struct Key {
    const char* section;
    const char* key;
    int phase;  // the load phase that reads it
    // Reads the field as text from whichever settings object the test passes, so one row serves
    // for the object after phase 1, after phase 2 and after reloading.
    std::function<QString(const MainSettings&)> field;
    QString fallback;  // the value held when the key is missing
    const char* stored;
    const char* read;  // the value held after reading stored; nullptr: stored itself
    const char* bad;   // a value that reads as the fallback; nullptr: none (text keys)
};

// Every key of the file in its reading order. Stored values differ from the defaults and
// survive a save unchanged, so one table checks reading, writing and the key names.
const std::vector<Key>& Keys() {
    // Built at the first call, after the byte arrays above exist. Rows of one section must stand
    // in the order the save writes them. The ten slider texts sum to zero because a save subtracts
    // the mean: 1 - 1 + 2 - 2 + 3 - 3 + 4 - 4 + 8 - 8 = 0, so they come back unchanged. Several
    // stored and bad texts sit on either side of a limit, such as 31 and 32 for CurrentView, or
    // 1439 and 1440 for ClockStartTime. The offline wait does not take a plain range: 9999 is
    // accepted while 121 is refused.
    static const std::vector<Key> keys = {
        {"MainForm", "NormalLeft", 1, FIELD(MainForm.NormalLeft), "0", "10", nullptr, "x"},
        {"MainForm", "NormalTop", 1, FIELD(MainForm.NormalTop), "0", "20", nullptr, "1e3"},
        {"MainForm", "NormalWidth", 1, FIELD(MainForm.NormalWidth), "1280", "1000", nullptr, "abc"},
        {"MainForm", "NormalHeight", 1, FIELD(MainForm.NormalHeight), "984", "900", nullptr, "0x300"},
        {"MainForm", "FullScreen", 1, FIELD(MainForm.FullScreen), "0", "1", nullptr, "yes"},
        {"MainForm", "PlayerTextSize", 1, FIELD(MainForm.PlayerTextSize), "3", "4", nullptr, "5"},
        {"MainForm", "ListTextSize", 1, FIELD(MainForm.ListTextSize), "2", "5", nullptr, "0"},
        {"MainForm", "ListIconSize", 1, FIELD(MainForm.ListIconSize), "1", "3", nullptr, "4"},
        {"MainForm", "VScrollIncrement", 1, FIELD(MainForm.VScrollIncrement), "17", "21", nullptr, "99999999999"},
        {"MainForm", "DialogUsers", 1, FIELD(MainForm.DialogUsers), "1111111111", "1011111110", nullptr, nullptr},
        {"Buttons", "RepeatOn", 1, FIELD(Buttons.RepeatOn), "0", "1", nullptr, "on"},
        {"Buttons", "ShuffleOn", 1, FIELD(Buttons.ShuffleOn), "0", "1", nullptr, "+1"},
        {"Buttons", "CrossFade", 1, FIELD(Buttons.CrossFade), "0", "1", nullptr, "true"},
        {"Buttons", "TurnFilterOn", 1, FIELD(Buttons.TurnFilterOn), "0", "1", nullptr, "1.0"},
        {"Buttons", "CurrentView", 1, FIELD(Buttons.CurrentView), "0", "31", nullptr, "32"},
        {"Buttons", "ViewButtonPos", 1, FIELD(Buttons.ViewButtonPos), "0", "7", nullptr, "-1"},
        {"Buttons", "TLPanelWidth", 1, FIELD(Buttons.TLPanelWidth), "420", "300", nullptr, "wide"},
        {"Buttons", "FSTLPanelWidth", 1, FIELD(Buttons.FSTLPanelWidth), "420", "350", nullptr, "12ab"},
        {"Clock", "ClockStartTime", 1, FIELD(Clock.ClockStartTime), "0", "1439", nullptr, "1440"},
        {"Clock", "ClockStopTime", 1, FIELD(Clock.ClockStopTime), "0", "600", nullptr, "-1"},
        {"MP3ToWave", "WavePath", 1, FIELD(MP3ToWave.WavePath), "/home/dj/Desktop", "/music/wav", nullptr, nullptr},
        {"MP3ToWave", "PrefixWave", 1, FIELD(MP3ToWave.PrefixWave), "1", "0", nullptr, "no"},
        {"Equalizer", "Slider01", 1, FIELD(Equalizer.Slider[0]), "0", "1", nullptr, "x"},
        {"Equalizer", "Slider02", 1, FIELD(Equalizer.Slider[1]), "0", "-1", nullptr, "x"},
        {"Equalizer", "Slider03", 1, FIELD(Equalizer.Slider[2]), "0", "2", nullptr, "x"},
        {"Equalizer", "Slider04", 1, FIELD(Equalizer.Slider[3]), "0", "-2", nullptr, "x"},
        {"Equalizer", "Slider05", 1, FIELD(Equalizer.Slider[4]), "0", "3", nullptr, "x"},
        {"Equalizer", "Slider06", 1, FIELD(Equalizer.Slider[5]), "0", "-3", nullptr, "x"},
        {"Equalizer", "Slider07", 1, FIELD(Equalizer.Slider[6]), "0", "4", nullptr, "x"},
        {"Equalizer", "Slider08", 1, FIELD(Equalizer.Slider[7]), "0", "-4", nullptr, "x"},
        {"Equalizer", "Slider09", 1, FIELD(Equalizer.Slider[8]), "0", "8", nullptr, "x"},
        {"Equalizer", "Slider10", 1, FIELD(Equalizer.Slider[9]), "0", "-8", nullptr, "x"},
        {"Cache", "CacheRemovable", 1, FIELD(Cache.CacheRemovable), "0", "1", nullptr, "x"},
        {"Cache", "CacheNetwork", 1, FIELD(Cache.CacheNetwork), "0", "1", nullptr, "x"},
        {"Cache", "CacheDrive", 1, FIELD(Cache.CacheDrive), "/", "/media/cache", nullptr, "D"},
        {"Cache", "CacheSize", 1, FIELD(Cache.CacheSize), "100000000", "250000000000", nullptr, "lots"},
        {"Cache", "CacheSync", 1, FIELD(Cache.CacheSync), "0", "1", nullptr, "x"},
        {"Cache", "PreCache", 1, FIELD(Cache.PreCache), "0", "1", nullptr, "x"},
        {"Display", "ArtistCase", 1, FIELD(Display.ArtistCase), "0", "1", nullptr, "x"},
        {"Display", "AlbumCase", 1, FIELD(Display.AlbumCase), "0", "1", nullptr, "x"},
        {"Display", "TrackCase", 1, FIELD(Display.TrackCase), "0", "1", nullptr, "x"},
        {"Display", "TimeCountUp", 1, FIELD(Display.TimeCountUp), "1", "0", nullptr, "x"},
        {"Display", "AudioLevelGuage", 1, FIELD(Display.AudioLevelGuage), "1", "0", nullptr, "x"},
        {"Display", "SpectrumKind", 1, FIELD(Display.SpectrumKind), "1", "2", nullptr, "x"},
        {"Display", "AAExpanded", 1, FIELD(Display.AAExpanded), "0", "1", nullptr, "x"},
        {"OfflineTracks", "WaitForOfflineTrack", 1, FIELD(OfflineTracks.WaitForOfflineTrack), "60", "9999", nullptr, "121"},
        {"OfflineTracks", "PollCDRoms", 1, FIELD(OfflineTracks.PollCDRoms), "1", "0", nullptr, "x"},
        {"OfflineTracks", "PollNetworkDrives", 1, FIELD(OfflineTracks.PollNetworkDrives), "1", "0", nullptr, "x"},
        {"OfflineTracks", "DriveList", 1, FIELD(OfflineTracks.DriveList), "", "DE", nullptr, nullptr},
        {"Performance", "Priority", 1, FIELD(Performance.Priority), "1", "3", nullptr, "4"},
        {"Performance", "WaveOutBufferSize", 1, FIELD(Performance.WaveOutBufferSize), "4096", "24576", nullptr, "5000"},
        {"Performance", "BypassEq", 1, FIELD(Performance.BypassEq), "0", "1", nullptr, "x"},
        {"Normalize", "AutoNormalize", 1, FIELD(Normalize.AutoNormalize), "1", "0", nullptr, "x"},
        {"Normalize", "ScanIntervalPos", 1, FIELD(Normalize.ScanIntervalPos), "75", "100", nullptr, "101"},
        {"Skins", "SkinFileName", 1, FIELD(Skins.SkinFileName), "/opt/velorand/Skins/", "/skins/Dark.skn", nullptr, nullptr},
        {"Skins", "LoadSkins", 1, FIELD(Skins.LoadSkins), "0", "1", nullptr, "x"},
        {"Skins", "SkinWasLoaded", 1, FIELD(Skins.SkinWasLoaded), "0", "1", nullptr, "x"},
        {"Remote", "EnableCmdCheck", 1, FIELD(Remote.EnableCmdCheck), "0", "1", nullptr, "x"},
        {"Remote", "CmdCheckInterval", 1, FIELD(Remote.CmdCheckInterval), "5", "50", nullptr, "0"},
        {"SoundCards", "SoundCardName", 1, FIELD(SoundCards.SoundCardName), "None", "HDA Intel PCH", nullptr, nullptr},
        {"SoundCards", "MixerName", 1, FIELD(SoundCards.MixerName), "None", "Master", nullptr, nullptr},
        {"Help", "ShowHints", 1, FIELD(Help.ShowHints), "1", "0", nullptr, "x"},
        {"Help", "ShowListHints", 1, FIELD(Help.ShowListHints), "1", "0", nullptr, "x"},
        {"Screen", "DisableWinScreenSaver", 1, FIELD(Screen.DisableWinScreenSaver), "0", "1", nullptr, "x"},
        {"Screen", "DisablePowerMan", 1, FIELD(Screen.DisablePowerMan), "0", "1", nullptr, "x"},
        {"Screen", "ScreenSaveDelay", 1, FIELD(Screen.ScreenSaveDelay), "600", "5", nullptr, "4"},
        {"Screen", "SSType", 1, FIELD(Screen.SSType), "3", "4", nullptr, "0"},
        {"Screen", "ScreenSaveEnabled", 1, FIELD(Screen.ScreenSaveEnabled), "0", "1", nullptr, "x"},
        {"Screen", "BringToFrontDelay", 1, FIELD(Screen.BringToFrontDelay), "500", "9999", nullptr, "10000"},
        {"Screen", "BringToFrontEnabled", 1, FIELD(Screen.BringToFrontEnabled), "0", "1", nullptr, "x"},
        {"Backup", "NoOfBackups", 1, FIELD(Backup.NoOfBackups), "15", "1", nullptr, "0"},  // 0 would delete every backup
        {"DsblHide", "Disabled", 1, FIELD(DsblHide.Disabled), kZeros70, kSomeDisabledText.constData(), nullptr, nullptr},
        {"DsblHide", "Hidden", 1, FIELD(DsblHide.Hidden), kHelpMuteHidden, kSomeHiddenText.constData(), nullptr, nullptr},
        {"Volume", "WinWavVol", 1, FIELD(Volume.WinWavVol), "32767", "65535", nullptr, "loud"},
        {"Volume", "WinMasterVol", 1, FIELD(Volume.WinMasterVol), "32767", "200", nullptr, "x"},
        {"SearchPanel", "AlbumArtistField", 1, FIELD(SearchPanel.AlbumArtistField), "2", "1", nullptr, "0"},
        {"SearchPanel", "TrackArtistField", 1, FIELD(SearchPanel.TrackArtistField), "6", "5", nullptr, "7"},
        {"SearchPanel", "AlbumTitleField", 1, FIELD(SearchPanel.AlbumTitleField), "3", "6", nullptr, "x"},
        {"SearchPanel", "TrackTitleField", 1, FIELD(SearchPanel.TrackTitleField), "4", "2", nullptr, "x"},
        {"SearchPanel", "Delimiter1", 1, FIELD(SearchPanel.Delimiter1), "", "d - b", " - ", nullptr},
        {"SearchPanel", "Delimiter2", 1, FIELD(SearchPanel.Delimiter2), "@", "d_b", "_", nullptr},
        {"Accessories", "Accessory1", 1, FIELD(Accessories.Accessory[0]), "", "SpectrumPnl", nullptr, nullptr},
        {"Accessories", "Accessory2", 1, FIELD(Accessories.Accessory[1]), "", "ClockPnl", nullptr, nullptr},
        {"Accessories", "Accessory3", 1, FIELD(Accessories.Accessory[2]), "", "MasterEqPnl", nullptr, nullptr},
        {"Volume", "PreAmpVolume", 2, FIELD(Volume.PreAmpVolume), "16383", "32767", nullptr, "32768"},
        {"Volume", "DisableMVSetup", 2, FIELD(Volume.DisableMVSetup), "0", "1", nullptr, "x"},
        {"Volume", "DisableFadeOut", 2, FIELD(Volume.DisableFadeOut), "0", "1", nullptr, "x"},
        {"CrossFade", "BeforeEnd", 2, FIELD(CrossFade.BeforeEnd), "10000", "15000", nullptr, "15001"},
        {"CrossFade", "FadeOut", 2, FIELD(CrossFade.FadeOut), "2500", "0", nullptr, "5001"},
        {"CrossFade", "FadeIn", 2, FIELD(CrossFade.FadeIn), "1500", "5000", nullptr, "-1"},
        {"Plugin", "VISGain", 2, FIELD(Plugin.VISGain), "24575", "100", nullptr, "40000"},
        {"Plugin", "VISName", 2, FIELD(Plugin.VISName), "", "/opt/velorand/Plugins/VISBars.so", nullptr, nullptr},
        {"Plugin", "LoadVIS", 2, FIELD(Plugin.LoadVIS), "0", "1", nullptr, "x"},
        {"Plugin", "FloatVIS", 2, FIELD(Plugin.FloatVIS), "0", "1", nullptr, "x"},
        {"Plugin", "DSPName", 2, FIELD(Plugin.DSPName), "", "/opt/velorand/Plugins/DSPEcho.so", nullptr, nullptr},
        {"Plugin", "LoadDSP", 2, FIELD(Plugin.LoadDSP), "0", "1", nullptr, "x"},
    };
    return keys;
}

// Most rows read back as the text stored. The two delimiters differ, as they are stored wrapped:
// "d - b" is held as " - ".
QString Expected(const Key& key) { return QString::fromUtf8(key.read ? key.read : key.stored); }

// Several fallbacks in the table come from these values and must change with them: the window size
// 1280 x 984, the skin folder below /opt/velorand, the cache drive "/" and the wave path on the
// desktop. The last one is the folder in which phase 1 looks for the old settings file, so it has
// to be the scratch folder.
MainSettingsContext TestContext(const ScratchDir& dir) {
    return {QRect(0, 0, 1280, 984), "/opt/velorand", "/", "/home/dj/Desktop", dir.path()};
}

// An ini file holding, for every key of the table, the text pick returns (skipped when null).
QString WriteKeys(const ScratchDir& dir, const QString& name, const char* (*pick)(const Key&)) {
    // The pick argument is a plain function pointer, so the lambdas passed for it cannot capture
    // anything.
    IniFile ini(dir.file(name));
    for (const Key& key : Keys()) {
        // Null and empty differ here: null leaves the key out of the file, while an empty text
        // would be written as a key without a value.
        if (const char* value = pick(key))
            ini.WriteString(key.section, key.key, QString::fromUtf8(value));
    }
    return ini.FileName();
}

// Phase 1 has to come first, as at a start. Both loads take the file as const, which lets the
// tests pass a temporary or a const IniFile. ReadProgramSection is left out, so the shut-down flag
// keeps the value a new MainSettings has.
MainSettings LoadBoth(const IniFile& ini, const MainSettingsContext& context) {
    MainSettings settings;
    LoadMainSettingsPhase1(ini, context, settings);
    LoadMainSettingsPhase2(ini, settings);
    return settings;
}

// The ini file does not exist here, so each row shows the default that the code supplies by
// itself.
TEST(MainSettingsTest, EveryKeyReadsItsDefaultWhenMissing) {
    ScratchDir dir;
    const MainSettings settings = LoadBoth(IniFile(dir.file("Velorand.ini")), TestContext(dir));
    for (const Key& key : Keys()) {
        SCOPED_TRACE(std::string(key.section) + "/" + key.key);
        EXPECT_EQ(key.field(settings), key.fallback);
    }
}

// Three passes over the same table: after phase 1, after phase 2 and after the save. A key read in
// the wrong phase fails the first pass, and one written under a wrong name or in another form
// fails the last.
TEST(MainSettingsTest, EveryKeyIsReadInItsPhaseAndWrittenBack) {
    ScratchDir dir;
    const IniFile stored(WriteKeys(dir, "Stored.ini", [](const Key& k) { return k.stored; }));
    const MainSettingsContext context = TestContext(dir);

    MainSettings settings;
    LoadMainSettingsPhase1(stored, context, settings);
    for (const Key& key : Keys()) {
        SCOPED_TRACE(std::string("phase 1: ") + key.section + "/" + key.key);
        // Keys of phase 2 must still hold their defaults at this point, although the file already
        // has other values for them.
        EXPECT_EQ(key.field(settings), key.phase == 1 ? Expected(key) : key.fallback);
    }
    // The stored LoadVIS and LoadDSP of 1 get through although ReadProgramSection was not run: a
    // new MainSettings does not count as a run that ended badly.
    LoadMainSettingsPhase2(stored, settings);
    for (const Key& key : Keys()) {
        SCOPED_TRACE(std::string("phase 2: ") + key.section + "/" + key.key);
        EXPECT_EQ(key.field(settings), Expected(key));
    }

    // A second, new file, so that a key the save leaves out cannot be found as a leftover of the
    // stored one.
    IniFile saved(dir.file("Saved.ini"));
    SaveMainSettings(saved, settings);
    for (const Key& key : Keys()) {
        SCOPED_TRACE(std::string("saved: ") + key.section + "/" + key.key);
        // Compared with the stored text and not with the value held, because the save has to wrap
        // the delimiters again. The default "<missing>" tells an absent key from one saved empty.
        EXPECT_EQ(saved.ReadString(key.section, key.key, "<missing>"), QString::fromUtf8(key.stored));
    }
}

TEST(MainSettingsTest, SaveWritesEverySectionAndKeyInItsOrder) {
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    MainSettings settings = LoadBoth(ini, TestContext(dir));
    // Empty slots are not written, and by default the three are empty, so they are filled here to
    // make the section appear with its three keys.
    settings.Accessories.Accessory = {"SpectrumPnl", "ClockPnl", "MasterEqPnl"};
    SaveMainSettings(ini, settings);

    // The order in which the save creates the sections. It is not the order of the key table,
    // where Display, for one, comes after Cache instead of after Buttons.
    const QStringList order = {"MainForm",  "Buttons",    "Display",     "Clock",      "Equalizer", "Cache",
                               "OfflineTracks", "Performance", "Normalize", "Skins", "Remote", "CrossFade",
                               "SoundCards", "Help",      "Screen",      "Volume",     "Backup",    "DsblHide",
                               "Plugin",    "SearchPanel", "MP3ToWave",  "Accessories"};
    EXPECT_EQ(ini.ReadSections(), order);  // [Program] belongs to the start and the end
    for (const QString& section : order) {
        SCOPED_TRACE(section.toStdString());
        QStringList keys;
        // Collects the section's keys in table order. Volume stands in two places there, so the
        // file must list its two keys of phase 1 before the three of phase 2.
        for (const Key& key : Keys()) {
            if (section == key.section)
                keys << key.key;
        }
        EXPECT_EQ(ini.ReadSection(section), keys);
    }
}

// Phase 2 uses the value already in the settings as the default for a missing key, so running it
// on an empty file changes nothing. The values set here differ from the normal defaults, which a
// reset would bring back.
TEST(MainSettingsTest, PhaseTwoDefaultsToTheValuesHeld) {
    ScratchDir dir;
    const IniFile empty(dir.file("Velorand.ini"));
    MainSettings settings;
    settings.Volume.PreAmpVolume = 1234;
    settings.CrossFade.FadeIn = 4321;
    settings.Plugin.VISName = "/plugins/VISOld.so";
    settings.Plugin.FloatVIS = true;
    LoadMainSettingsPhase2(empty, settings);
    EXPECT_EQ(settings.Volume.PreAmpVolume, 1234);
    EXPECT_EQ(settings.CrossFade.FadeIn, 4321);
    EXPECT_EQ(settings.Plugin.VISName, "/plugins/VISOld.so");
    EXPECT_TRUE(settings.Plugin.FloatVIS);
}

// A plugin is loaded when its own key says 1 and the previous run did not leave ShutDownOk at 0. A
// missing flag counts as a proper end, as the second case shows. The stored 1 of a plugin is thus
// overruled for one start after a run that ended badly.
TEST(MainSettingsTest, PluginsLoadAtStartOnlyAfterACleanRun) {
    struct Case {
        const char* shut_down_ok;  // nullptr: missing
        const char* load;
        bool expected;
    };
    const Case cases[] = {
        {"1", "1", true}, {nullptr, "1", true}, {"0", "1", false}, {"0", "0", false}, {"1", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shut_down_ok ? c.shut_down_ok : "missing") + " / " + c.load);
        ScratchDir dir;
        IniFile ini(dir.file("Velorand.ini"));
        // The version has to match the one passed below. A change of version writes 0 to both
        // plugin keys, which would hide the effect of the flag.
        ini.WriteString("Program", "Version", "4.1 313");
        if (c.shut_down_ok)
            ini.WriteString("Program", "ShutDownOk", c.shut_down_ok);
        ini.WriteString("Plugin", "LoadVIS", c.load);
        ini.WriteString("Plugin", "LoadDSP", c.load);

        MainSettings settings;
        // This has to run before the loads: it reads the flag into the settings, where phase 2
        // looks for it, and then stores 0 in the file for the run that begins.
        ReadProgramSection(ini, "4.1 313", settings);
        LoadMainSettingsPhase1(ini, TestContext(dir), settings);
        LoadMainSettingsPhase2(ini, settings);
        EXPECT_EQ(settings.Plugin.LoadVIS, c.expected);
        EXPECT_EQ(settings.Plugin.LoadDSP, c.expected);
    }
}

// What a run of version 4.0 200 left behind after a proper end. It mixes sections a version change
// drops (Skins, Colors), keys it rewrites (the lock-down strings and the two plugin switches) and
// entries it must leave alone (VISName and DAE_CDReader). The lock-down strings are shorter than
// 70 characters on purpose, to show that their length is kept.
const QByteArray kOldRun =
    "[Program]\r\n"
    "ShutDownOk=1\r\n"
    "Version=4.0 200\r\n"
    "[Skins]\r\n"
    "LoadSkins=1\r\n"
    "[Colors]\r\n"
    "Color1=255\r\n"
    "[DsblHide]\r\n"
    "Disabled=1a1\r\n"
    "Hidden=1111\r\n"
    "[Plugin]\r\n"
    "LoadVIS=1\r\n"
    "LoadDSP=1\r\n"
    "VISName=/plugins/VISBars.so\r\n"
    "[DAE_CDReader]\r\n"
    "IgnoreSpeed=1\r\n";

// The flag works across two runs. A start reads it and at once writes 0, and WriteShutDownOk puts
// back 1 at the end. If a run dies in between, the 0 remains and the next start sees it.
TEST(MainSettingsTest, ProgramSectionClearsTheShutDownFlagAndStoresTheVersion) {
    ScratchDir dir;
    IniFile ini(dir.write("Velorand.ini", kOldRun));
    MainSettings settings;
    // The return value tells whether the version changed, not whether the call succeeded.
    EXPECT_FALSE(ReadProgramSection(ini, "4.0 200", settings));
    EXPECT_TRUE(settings.Program.ShutDownOk);
    EXPECT_EQ(ini.ReadString("Program", "ShutDownOk", ""), "0");
    EXPECT_EQ(ini.ReadString("Program", "Version", ""), "4.0 200");
    // The same version resets nothing.
    EXPECT_EQ(ini.ReadString("Skins", "LoadSkins", ""), "1");
    EXPECT_EQ(ini.ReadString("DsblHide", "Disabled", ""), "1a1");
    EXPECT_EQ(ini.ReadString("Plugin", "LoadVIS", ""), "1");

    // The flag written false reads as an unclean run at the next start.
    MainSettings next;
    ReadProgramSection(ini, "4.0 200", next);
    EXPECT_FALSE(next.Program.ShutDownOk);
    WriteShutDownOk(ini);
    EXPECT_EQ(ini.ReadString("Program", "ShutDownOk", ""), "1");
}

// After a version change the stored skin, colours, lock-down and plugin switches no longer apply.
// The Skins and Colors sections disappear whole, while the other keys are rewritten in place, so
// that the plugin's name and the unrelated section survive.
TEST(MainSettingsTest, AVersionChangeLiftsSkinsColoursLockDownAndPlugins) {
    ScratchDir dir;
    IniFile ini(dir.write("Velorand.ini", kOldRun));
    MainSettings settings;
    EXPECT_TRUE(ReadProgramSection(ini, "4.1 313", settings));
    EXPECT_EQ(settings.Program.Version, "4.1 313");
    EXPECT_EQ(ini.ReadString("Program", "Version", ""), "4.1 313");
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Program", "DsblHide", "Plugin", "DAE_CDReader"}));
    // Each character becomes 0 and the length stays, also for the "a", which is no flag: "1a1"
    // turns into "000".
    EXPECT_EQ(ini.ReadString("DsblHide", "Disabled", ""), "000");
    // With four characters or more the string is rewritten so that help and mute alone are hidden,
    // whatever it held before: "1111" turns into "0110".
    EXPECT_EQ(ini.ReadString("DsblHide", "Hidden", ""), "0110");
    EXPECT_EQ(ini.ReadString("Plugin", "LoadVIS", ""), "0");
    EXPECT_EQ(ini.ReadString("Plugin", "LoadDSP", ""), "0");
    EXPECT_EQ(ini.ReadString("Plugin", "VISName", ""), "/plugins/VISBars.so");

    // A hidden string of up to three characters is left as it is, so "101" stays "101", while
    // "1001" becomes "0110". A missing key is not created.
    struct Case {
        const char* hidden;
        const char* reset;  // nullptr: the key stays missing
    };
    // A named array, because the case below keeps a pointer to its characters.
    const QByteArray all_hidden(70, '1');
    const Case cases[] = {
        {"", ""}, {"101", "101"}, {"1001", "0110"}, {all_hidden.constData(), kHelpMuteHiddenText.constData()},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden ? c.hidden : "missing");
        ScratchDir case_dir;
        IniFile changed(case_dir.file("Velorand.ini"));
        changed.WriteString("Program", "Version", "4.0 200");
        if (c.hidden)
            changed.WriteString("DsblHide", "Hidden", c.hidden);
        MainSettings s;
        ReadProgramSection(changed, "4.1 313", s);
        EXPECT_EQ(changed.ValueExists("DsblHide", "Hidden"), c.reset != nullptr);
        if (c.reset) {
            EXPECT_EQ(changed.ReadString("DsblHide", "Hidden", ""), c.reset);
        }
        // The same holds for the other string: it was not in the file, and the reset must not add
        // it.
        EXPECT_FALSE(changed.ValueExists("DsblHide", "Disabled"));
    }
}

// Without a stored version the start counts as a version change, hence the true. The window then
// takes the work area passed in the context, and the panel gets 420 because a width of 1024 just
// reaches the step for that size.
TEST(MainSettingsTest, FirstStartTakesTheWholeWorkArea) {
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    MainSettings settings;
    EXPECT_TRUE(ReadProgramSection(ini, "4.1 313", settings));
    MainSettingsContext context = TestContext(dir);
    context.work_area = QRect(0, 0, 1024, 740);
    LoadMainSettingsPhase1(ini, context, settings);
    LoadMainSettingsPhase2(ini, settings);
    EXPECT_EQ(settings.MainForm.NormalLeft, 0);
    EXPECT_EQ(settings.MainForm.NormalTop, 0);
    EXPECT_EQ(settings.MainForm.NormalWidth, 1024);
    EXPECT_EQ(settings.MainForm.NormalHeight, 740);
    EXPECT_EQ(settings.Buttons.TLPanelWidth, 420);
    EXPECT_EQ(settings.DsblHide.Disabled, kZeros70);
    EXPECT_EQ(settings.DsblHide.Hidden, kHelpMuteHidden);
    // The two plugin switches are written even into an empty file, so Plugin appears next to
    // Program. The lock-down section does not, and its values in the settings come from the load.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Program", "Plugin"}));
}

// The two directions follow different rules. A window past the right edge keeps its width and
// moves left: 1000 + 800 exceeds 1280, so left becomes 1280 - 800 = 480. One past the bottom is
// not moved up but takes the full height: 500 + 600 exceeds 984, so top becomes 0 and height 984.
// A window too wide takes the whole width and keeps its vertical place, and one without a size
// takes the whole area.
TEST(MainSettingsTest, WindowIsClampedIntoTheWorkArea) {
    struct Case {
        const char* name;
        QRect area;
        int left, top, width, height;              // stored
        int want_left, want_top, want_width, want_height;
    };
    const QRect screen(0, 0, 1280, 984);
    // Its right and bottom edges are those of the plain screen, 64 + 1216 = 1280 and 32 + 952 =
    // 984. What differs is the origin, so code that assumed an area starting at 0, 0 would fail
    // these cases.
    const QRect offset(64, 32, 1216, 952);  // a panel on the left and one on top
    // Close to the largest int, 2147483647, so that left + width does not fit an int. The clamp
    // has to compute such sums in a wider type or avoid them.
    const int huge = 2147483000;
    const Case cases[] = {
        {"fits", screen, 10, 20, 800, 600, 10, 20, 800, 600},
        {"fills the area", screen, 0, 0, 1280, 984, 0, 0, 1280, 984},
        {"too wide", screen, 100, 20, 2000, 600, 0, 20, 1280, 600},
        {"past the bottom", screen, 10, 500, 800, 600, 10, 0, 800, 984},
        {"too tall", screen, 10, 0, 800, 2000, 10, 0, 800, 984},
        {"off to the right", screen, 5000, 20, 800, 600, 480, 20, 800, 600},
        {"partly off the right", screen, 1000, 20, 800, 600, 480, 20, 800, 600},
        {"off to the left", screen, -3000, 20, 800, 600, 0, 20, 800, 600},
        {"above the top", screen, 10, -500, 800, 600, 10, 0, 800, 600},
        {"far below", screen, 10, 5000, 800, 600, 10, 0, 800, 984},
        {"huge numbers", screen, huge, huge, huge, huge, 0, 0, 1280, 984},
        {"huge negative", screen, -huge, -huge, 800, 600, 0, 0, 800, 600},
        {"no size", screen, 10, 20, 0, -5, 0, 0, 1280, 984},
        {"offset area", offset, 0, 0, 800, 600, 64, 32, 800, 600},
        {"offset area, too wide", offset, 200, 100, 1280, 600, 64, 100, 1216, 600},
        {"offset area, past its bottom", offset, 100, 400, 800, 600, 100, 32, 800, 952},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainSettings::MainFormKeys window;
        window.NormalLeft = c.left;
        window.NormalTop = c.top;
        window.NormalWidth = c.width;
        window.NormalHeight = c.height;
        // Works in place on the four window fields and needs no file, which is why the cases can
        // use a bare key group.
        ClampNormalWindow(window, c.area);
        EXPECT_EQ(window.NormalLeft, c.want_left);
        EXPECT_EQ(window.NormalTop, c.want_top);
        EXPECT_EQ(window.NormalWidth, c.want_width);
        EXPECT_EQ(window.NormalHeight, c.want_height);
    }
}

// Without a stored width the panel depends on the window: 275 below 800, 328 from 800, 420 from
// 1024 and 0 from 10000 on. A stored 0 counts as missing. The full-screen panel takes its own
// stored width or else the width just found for the normal panel, as in the last case, where both
// become 300.
TEST(MainSettingsTest, TrackListPanelWidthFollowsTheClampedWindowWidth) {
    struct Case {
        int area_width;
        const char* normal_width;
        const char* panel_width;  // nullptr: missing
        int want_panel;
        const char* fs_panel_width;  // nullptr: missing
        int want_fs_panel;
    };
    const Case cases[] = {
        {12000, "640", nullptr, 275, nullptr, 275},
        {12000, "799", "0", 275, nullptr, 275},
        {12000, "800", nullptr, 328, nullptr, 328},
        {12000, "1023", nullptr, 328, nullptr, 328},
        {12000, "1024", nullptr, 420, "500", 500},
        {12000, "9999", nullptr, 420, nullptr, 420},
        {12000, "10000", nullptr, 0, nullptr, 0},
        {1000, "2000", nullptr, 328, nullptr, 328},  // the width is clamped to 1000 first
        {12000, "640", "300", 300, nullptr, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area_width) + " " + c.normal_width);
        ScratchDir dir;
        IniFile ini(dir.file("Velorand.ini"));
        ini.WriteString("MainForm", "NormalWidth", c.normal_width);
        if (c.panel_width)
            ini.WriteString("Buttons", "TLPanelWidth", c.panel_width);
        if (c.fs_panel_width)
            ini.WriteString("Buttons", "FSTLPanelWidth", c.fs_panel_width);
        MainSettingsContext context = TestContext(dir);
        // An area of 12000 lets the widths up to 10000 through unclamped. The case with 1000 does
        // the opposite: the stored 2000 is cut to 1000 first, and the panel follows that number
        // with 328 instead of 420.
        context.work_area.setWidth(c.area_width);
        MainSettings settings;
        LoadMainSettingsPhase1(ini, context, settings);
        EXPECT_EQ(settings.Buttons.TLPanelWidth, c.want_panel);
        EXPECT_EQ(settings.Buttons.FSTLPanelWidth, c.want_fs_panel);
    }
}

// The stored form is position minus mean, with the mean cut to a whole number toward zero. For
// nine sliders at 3 and one at 8 the sum is 35 and the mean 3, which leaves 0 and 5. Nine at -1
// and one at 0 give -9 / 10 = 0, so nothing moves. In the last case the sum is -64 and the mean
// -6: -8 becomes -2, and 8 would become 14 but is held at 8.
TEST(MainSettingsTest, EqualizerIsStoredRelativeToItsMeanWithinItsRange) {
    using Bands = std::array<int, 10>;
    struct Case {
        const char* name;
        Bands positions;
        Bands stored;
    };
    const Case cases[] = {
        {"mean 3", {3, 3, 3, 3, 3, 3, 3, 3, 3, 8}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {"mean cut toward zero", {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0}},
        {"flat", {}, {}},
        {"held within -8..8", {-8, -8, -8, -8, -8, -8, -8, -8, -8, 8}, {-2, -2, -2, -2, -2, -2, -2, -2, -2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EqualizerToStored(c.positions), c.stored);
    }

    // Through the file: the save stores the relative form, which reads back as positions.
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    MainSettings settings;
    settings.Equalizer.Slider = cases[0].positions;
    SaveMainSettings(ini, settings);
    MainSettings loaded;
    LoadMainSettingsPhase1(ini, TestContext(dir), loaded);
    // The positions do not survive a save as they were: 3 comes back as 0 and 8 as 5. The shape of
    // the curve stays, its common offset is lost.
    EXPECT_EQ(loaded.Equalizer.Slider, cases[0].stored);

    // A hand-written position outside the sliders' range stands at the nearer end.
    ini.WriteString("Equalizer", "Slider01", "14");
    // Too large for an int, so it is treated as text that is no number and ends at 0, not at -8.
    // The value on the next line is the smallest int, which still parses and is clamped to -8.
    ini.WriteString("Equalizer", "Slider02", "-99999999999");
    ini.WriteString("Equalizer", "Slider03", "-2147483648");
    LoadMainSettingsPhase1(ini, TestContext(dir), loaded);
    // Loading clamps but does not subtract the mean again. The 5 in the last place is still the
    // one saved above.
    EXPECT_EQ(loaded.Equalizer.Slider, (Bands{8, 0, -8, 0, 0, 0, 0, 0, 0, 5}));
}

// The wrapping is a leading d and a trailing b, and it is removed when both are there. A text with
// one of them, or with the two the other way round, is taken as the delimiter itself, so "bd"
// stays "bd". One layer is removed: "d-b-b" gives "-b-".
TEST(MainSettingsTest, DelimitersKeepTheirBlanksThroughTheFile) {
    struct Case {
        const char* stored;
        const char* delimiter;
    };
    const Case cases[] = {
        {"d b", " "}, {"-", "-"}, {"db", ""}, {"d", "d"}, {"b", "b"}, {"bd", "bd"}, {"dd", "dd"}, {"d-b-b", "-b-"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(UnwrapDelimiter(c.stored), c.delimiter);
    }
    // The delimiter "db" is the hard one. Stored as it is, it would read back as empty, so the
    // wrapping has to be added even to a text that already looks wrapped.
    for (const QString delimiter : {" ", "", " - ", "d", "b", "db"}) {
        SCOPED_TRACE(delimiter.toStdString());
        EXPECT_EQ(UnwrapDelimiter(WrapDelimiter(delimiter)), delimiter);
    }

    // The file trims the blanks around a value; the wrapping keeps them.
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    MainSettings settings;
    // A single blank is the extreme case: trimmed by the file, it could not be told from an empty
    // delimiter.
    settings.SearchPanel.Delimiter1 = " ";
    settings.SearchPanel.Delimiter2 = " - ";
    SaveMainSettings(ini, settings);
    MainSettings loaded;
    LoadMainSettingsPhase1(ini, TestContext(dir), loaded);
    EXPECT_EQ(loaded.SearchPanel.Delimiter1, " ");
    EXPECT_EQ(loaded.SearchPanel.Delimiter2, " - ");
}

// A number below the minimum is raised to it: 99999999 becomes 100000000, while 100000001 stays.
// The upper end is the range of qint64, so 9000000000000000000 is kept. A text with twenty nines
// does not fit and falls to the minimum, not to the largest value, and "1e9" does too, since
// exponents are not read as numbers.
TEST(MainSettingsTest, CacheSizeIsAtLeastTheMinimumAndTheFolderLiesOnTheCacheDrive) {
    struct Case {
        const char* stored;  // nullptr: missing
        qint64 size;
    };
    const Case cases[] = {
        {nullptr, MinCacheSize},  {"0", MinCacheSize},       {"99999999", MinCacheSize},
        {"100000001", 100000001}, {"9000000000000000000", 9000000000000000000}, {"-5", MinCacheSize},
        {"99999999999999999999", MinCacheSize}, {"1e9", MinCacheSize}, {"", MinCacheSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        ScratchDir dir;
        IniFile ini(dir.file("Velorand.ini"));
        if (c.stored)
            ini.WriteString("Cache", "CacheSize", c.stored);
        MainSettings settings;
        LoadMainSettingsPhase1(ini, TestContext(dir), settings);
        EXPECT_EQ(settings.Cache.CacheSize, c.size);
    }

    // The folder is worked out from the drive when asked for, so setting CacheDrive is enough.
    // Caching counts as on once one of its switches is set, here the one for network drives.
    MainSettings::CacheKeys cache;
    cache.CacheDrive = "/media/usb";
    EXPECT_EQ(cache.CacheFolder(), CacheFolderOnDrive("/media/usb"));
    EXPECT_FALSE(cache.CachingOn());
    cache.CacheNetwork = true;
    EXPECT_TRUE(cache.CachingOn());
}

// The disabled string decides for both. If its length is not 70, it is filled with 0 or cut, and
// the hidden string is replaced by the help and mute default even when that one had the right
// length, as in the second case. With a disabled string of 70 characters, the hidden one is filled
// or cut by itself and keeps its flags.
TEST(MainSettingsTest, LockDownStringsOfAnotherLengthArePadded) {
    struct Case {
        const char* name;
        QString disabled, hidden;
        QString want_disabled, want_hidden;
    };
    const QString ones69(69, u'1');
    const Case cases[] = {
        {"empty", "", "", kZeros70, kHelpMuteHidden},
        {"disabled of 69", ones69, kZeros70, ones69 + u'0', kHelpMuteHidden},
        {"disabled too long", QString(75, u'1'), "", QString(70, u'1'), kHelpMuteHidden},
        {"only hidden short", kSomeDisabled, "0001", kSomeDisabled, QStringLiteral("0001") + QString(66, u'0')},
        {"only hidden long", kSomeDisabled, kSomeHidden + "111", kSomeDisabled, kSomeHidden},
        {"both right", kSomeDisabled, kSomeHidden, kSomeDisabled, kSomeHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString disabled = c.disabled;
        QString hidden = c.hidden;
        // Both strings are changed in place, hence the copies of the const case.
        PadDisableHide(disabled, hidden);
        EXPECT_EQ(disabled, c.want_disabled);
        EXPECT_EQ(hidden, c.want_hidden);
    }
}

// Two kinds of bad input. First, known keys with values of a wrong form or out of range, one by
// one through the table; then a file that is broken as a whole. In both the load has to end with
// usable settings, and a later save must work on the broken file.
TEST(MainSettingsTest, GarbageReadsAsTheDefaults) {
    ScratchDir dir;
    const MainSettingsContext context = TestContext(dir);

    // Every key present with a value it must not take.
    const IniFile bad(WriteKeys(dir, "Bad.ini", [](const Key& k) { return k.bad; }));
    const MainSettings settings = LoadBoth(bad, context);
    for (const Key& key : Keys()) {
        // Keys that take free text have no value to refuse, so they are skipped.
        if (!key.bad)
            continue;
        SCOPED_TRACE(std::string(key.section) + "/" + key.key + " = " + key.bad);
        EXPECT_EQ(key.field(settings), key.fallback);
    }

    // Lines that are no ini at all, a broken header, binary bytes.
    QByteArray junk =
        "\xEF\xBB\xBF garbage line\r\n[MainForm\r\nNormalWidth==5\r\n[Buttons]]\r\n=\r\n[]\r\nPlayerTextSize\r\n"
        "[DsblHide]\r\nDisabled=11\r\nHidden=\r\n";
    // The fixed seed makes the bytes the same in each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    for (int i = 0; i < 4000; ++i)
        junk += char(random() & 0xFF);
    IniFile ini(dir.write("Velorand.ini", junk));
    MainSettings loaded = LoadBoth(ini, context);
    EXPECT_EQ(loaded.MainForm.NormalWidth, 1280);
    // The short string was found in spite of the junk around it and keeps its two flags, filled up
    // with 68 zeros. Its wrong length is also what sets the hidden string to the default in the
    // next line.
    EXPECT_EQ(loaded.DsblHide.Disabled, QStringLiteral("11") + QString(68, u'0'));
    EXPECT_EQ(loaded.DsblHide.Hidden, kHelpMuteHidden);

    // The save still writes every key, and they read back as saved.
    SaveMainSettings(ini, loaded);
    const MainSettings again = LoadBoth(ini, context);
    for (const Key& key : Keys()) {
        SCOPED_TRACE(std::string("again: ") + key.section + "/" + key.key);
        // Compared with what was loaded before the save and not with the table's defaults, because
        // the disabled string above is not at its default.
        EXPECT_EQ(key.field(again), key.field(loaded));
    }
}

// These two volumes are held within 0 to 65535: 65536 becomes 65535 and -1 becomes 0. PreAmpVolume
// behaves differently, as its 32768 in the key table reads as the default. Text that is no number,
// such as "loud", gives the default here too.
TEST(MainSettingsTest, StoredVolumesOutsideTheMixerRangeAreClamped) {
    ScratchDir dir;
    const struct {
        const char* stored;
        int want;
    } cases[] = {{"41328", 41328}, {"65536", 65535}, {"1000000", 65535}, {"-1", 0}, {"-70000", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QByteArray text = QByteArray("[Volume]\r\nWinWavVol=") + c.stored + "\r\nWinMasterVol=" + c.stored + "\r\n";
        // The temporary IniFile lives until the end of this statement, which is long enough
        // because the settings are returned by value.
        const MainSettings settings = LoadBoth(IniFile(dir.write("Velorand.ini", text)), TestContext(dir));
        EXPECT_EQ(settings.Volume.WinWavVol, c.want);
        EXPECT_EQ(settings.Volume.WinMasterVol, c.want);
    }
}

// The old file is looked for in the folder the context names. The second load finds it already
// gone and must go through without an error.
TEST(MainSettingsTest, PhaseOneDeletesTheOldSettingsFile) {
    ScratchDir dir;
    const QString old_file = dir.write("Velorand.set", "old");
    MainSettings settings;
    LoadMainSettingsPhase1(IniFile(dir.file("Velorand.ini")), TestContext(dir), settings);
    EXPECT_FALSE(QFile::exists(old_file));
    // A missing one is no error.
    LoadMainSettingsPhase1(IniFile(dir.file("Velorand.ini")), TestContext(dir), settings);
}

// The slot number is part of the meaning: with the second slot empty, the third is still saved as
// Accessory3 and does not move up. The old Accessory2 has to vanish from the file, or the next
// load would bring OldPnl back into a slot that was emptied.
TEST(MainSettingsTest, SaveStoresOnlyTheFilledVisualSlots) {
    ScratchDir dir;
    IniFile ini(dir.write("Velorand.ini", "[Accessories]\r\nAccessory2=OldPnl\r\n; note\r\n"));
    MainSettings settings;
    settings.Accessories.Accessory = {"SpectrumPnl", "", "ClockPnl"};
    SaveMainSettings(ini, settings);
    EXPECT_EQ(ini.ReadSectionValues("Accessories"), (QStringList{"Accessory1=SpectrumPnl", "Accessory3=ClockPnl"}));
}

}  // namespace
