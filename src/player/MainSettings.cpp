/*
 * Loads and saves the program's settings by walking one shared list of keys, EveryKey, with either
 * a KeyReader or a KeyWriter. At start ReadProgramSection must run first, since it records how the
 * last run ended and prepares the file for a new version; phase 1 then fills most of the model and
 * phase 2 the rest. SaveMainSettings walks the same list again in one batch, and WriteShutDownOk
 * marks the run as ended. The free functions at the end hold the rules for the window, equaliser,
 * delimiters and lock-down strings that the reader and the writer apply.
 */
#include "player/MainSettings.h"

#include "platform/DriveTable.h"
#include "platform/IniFile.h"
#include "player/CacheFolders.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>

namespace {

// Section names.
const QString kProgram = QStringLiteral("Program");
const QString kMainForm = QStringLiteral("MainForm");
const QString kButtons = QStringLiteral("Buttons");
const QString kClock = QStringLiteral("Clock");
const QString kMP3ToWave = QStringLiteral("MP3ToWave");
const QString kEqualizer = QStringLiteral("Equalizer");
const QString kCache = QStringLiteral("Cache");
const QString kDisplay = QStringLiteral("Display");
const QString kOfflineTracks = QStringLiteral("OfflineTracks");
const QString kPerformance = QStringLiteral("Performance");
const QString kNormalize = QStringLiteral("Normalize");
const QString kSkins = QStringLiteral("Skins");
// Not part of EveryKey: this section is only erased here, when the version changes.
const QString kColors = QStringLiteral("Colors");
const QString kRemote = QStringLiteral("Remote");
const QString kSoundCards = QStringLiteral("SoundCards");
const QString kHelp = QStringLiteral("Help");
const QString kScreen = QStringLiteral("Screen");
const QString kBackup = QStringLiteral("Backup");
const QString kDsblHide = QStringLiteral("DsblHide");
const QString kVolume = QStringLiteral("Volume");
const QString kPlugin = QStringLiteral("Plugin");
const QString kSearchPanel = QStringLiteral("SearchPanel");
const QString kCrossFade = QStringLiteral("CrossFade");
const QString kAccessories = QStringLiteral("Accessories");

// Two digits with a leading zero: index 0 gives "Slider01", index 9 gives "Slider10".
QString SliderKey(int index) { return QStringLiteral("Slider%1").arg(index + 1, 2, 10, QChar(u'0')); }
// One-based without padding: index 0 gives "Accessory1".
QString AccessoryKey(int index) { return QStringLiteral("Accessory%1").arg(index + 1); }

// Text of a 64-bit cache size; anything but a decimal number counts as 0, and the
// result is raised to the minimum.
qint64 ParseCacheSize(const QString& text) {
    // A number too big for 64 bits also fails the conversion and gives the minimum. "5000" is
    // raised to 100000000, while "250000000" is kept.
    bool ok = false;
    const qint64 size = text.toLongLong(&ok, 10);
    return ok ? std::max(size, MinCacheSize) : MinCacheSize;
}

// 9999 is allowed as a single value beyond the range; 121 is refused, so the reader keeps what the
// model holds.
bool IsOfflineWait(int seconds) { return (seconds >= 0 && seconds <= 120) || seconds == 9999; }
// Only these exact sizes pass. Nothing is rounded: a stored 5000 is refused and the model's value
// stays.
bool IsBufferSize(int bytes) {
    for (int size : {2048, 4096, 8192, 12288, 16384, 24576, 32768})
        if (bytes == size)
            return true;
    return false;
}

// Every key of the file but the section Program's, in the order they are written, each
// with the phase of the start that reads it (1 unless a Phase(2) stands before it). The
// reader and the writer walk this one list; Settings is MainSettings or const MainSettings.
template <class Keys, class Settings> void EveryKey(Keys& k, Settings& s) {
    // Each call hands over a reference into the model, which the reader assigns to and the writer
    // only reads. A key added here is therefore both loaded and saved; one added in a single class
    // would be lost on the other side.
    auto& form = s.MainForm;
    k.NormalWindow(form);
    k.Flag(kMainForm, "FullScreen", form.FullScreen);
    k.Int(kMainForm, "PlayerTextSize", form.PlayerTextSize, 1, 4);
    k.Int(kMainForm, "ListTextSize", form.ListTextSize, 1, 5);
    k.Int(kMainForm, "ListIconSize", form.ListIconSize, 1, 3);
    k.Int(kMainForm, "VScrollIncrement", form.VScrollIncrement);
    k.Text(kMainForm, "DialogUsers", form.DialogUsers);

    auto& buttons = s.Buttons;
    k.Flag(kButtons, "RepeatOn", buttons.RepeatOn);
    k.Flag(kButtons, "ShuffleOn", buttons.ShuffleOn);
    k.Flag(kButtons, "CrossFade", buttons.CrossFade);
    k.Flag(kButtons, "TurnFilterOn", buttons.TurnFilterOn);
    k.Int(kButtons, "CurrentView", buttons.CurrentView, 0, 31);
    k.Int(kButtons, "ViewButtonPos", buttons.ViewButtonPos, 0, 31);
    // Must come after NormalWindow, because the default panel width is worked out from the normal
    // width that has been read and clamped by then.
    k.TrackListWidths(buttons, form);

    auto& display = s.Display;
    k.Int(kDisplay, "ArtistCase", display.ArtistCase);
    k.Int(kDisplay, "AlbumCase", display.AlbumCase);
    k.Int(kDisplay, "TrackCase", display.TrackCase);
    k.Flag(kDisplay, "TimeCountUp", display.TimeCountUp);
    k.Flag(kDisplay, "AudioLevelGuage", display.AudioLevelGuage);
    k.Int(kDisplay, "SpectrumKind", display.SpectrumKind);
    k.Flag(kDisplay, "AAExpanded", display.AAExpanded);

    k.Int(kClock, "ClockStartTime", s.Clock.ClockStartTime, 0, 1439);
    k.Int(kClock, "ClockStopTime", s.Clock.ClockStopTime, 0, 1439);

    k.Equalizer(s.Equalizer.Slider);

    auto& cache = s.Cache;
    k.Flag(kCache, "CacheRemovable", cache.CacheRemovable);
    k.Flag(kCache, "CacheNetwork", cache.CacheNetwork);
    k.CacheDrive(cache.CacheDrive);
    k.CacheSize(cache.CacheSize);
    k.Flag(kCache, "CacheSync", cache.CacheSync);
    k.Flag(kCache, "PreCache", cache.PreCache);

    auto& offline = s.OfflineTracks;
    k.IntIf(kOfflineTracks, "WaitForOfflineTrack", offline.WaitForOfflineTrack, IsOfflineWait);
    k.Flag(kOfflineTracks, "PollCDRoms", offline.PollCDRoms);
    k.Flag(kOfflineTracks, "PollNetworkDrives", offline.PollNetworkDrives);
    k.Text(kOfflineTracks, "DriveList", offline.DriveList);

    k.Int(kPerformance, "Priority", s.Performance.Priority, 1, 3);
    k.IntIf(kPerformance, "WaveOutBufferSize", s.Performance.WaveOutBufferSize, IsBufferSize);
    k.Flag(kPerformance, "BypassEq", s.Performance.BypassEq);

    k.Flag(kNormalize, "AutoNormalize", s.Normalize.AutoNormalize);
    k.Int(kNormalize, "ScanIntervalPos", s.Normalize.ScanIntervalPos, 0, 100);

    k.Text(kSkins, "SkinFileName", s.Skins.SkinFileName);
    k.Flag(kSkins, "LoadSkins", s.Skins.LoadSkins);
    k.Flag(kSkins, "SkinWasLoaded", s.Skins.SkinWasLoaded);

    k.Flag(kRemote, "EnableCmdCheck", s.Remote.EnableCmdCheck);
    k.Int(kRemote, "CmdCheckInterval", s.Remote.CmdCheckInterval, 1, 50);

    // Only the phase 2 reader takes the keys from here to the next Phase(1). Without that switch
    // back, the keys after it would be skipped in phase 1. The writer ignores the marks, so these
    // keys keep their place in the saved order.
    k.Phase(2);
    k.Int(kCrossFade, "BeforeEnd", s.CrossFade.BeforeEnd, 0, 15000);
    k.Int(kCrossFade, "FadeOut", s.CrossFade.FadeOut, 0, 5000);
    k.Int(kCrossFade, "FadeIn", s.CrossFade.FadeIn, 0, 5000);
    k.Phase(1);

    k.Text(kSoundCards, "SoundCardName", s.SoundCards.SoundCardName);
    k.Text(kSoundCards, "MixerName", s.SoundCards.MixerName);

    k.Flag(kHelp, "ShowHints", s.Help.ShowHints);
    k.Flag(kHelp, "ShowListHints", s.Help.ShowListHints);

    auto& screen = s.Screen;
    k.Flag(kScreen, "DisableWinScreenSaver", screen.DisableWinScreenSaver);
    k.Flag(kScreen, "DisablePowerMan", screen.DisablePowerMan);
    k.Int(kScreen, "ScreenSaveDelay", screen.ScreenSaveDelay, 5, 9999);
    k.Int(kScreen, "SSType", screen.SSType, 1, 4);
    k.Flag(kScreen, "ScreenSaveEnabled", screen.ScreenSaveEnabled);
    k.Int(kScreen, "BringToFrontDelay", screen.BringToFrontDelay, 10, 9999);
    k.Flag(kScreen, "BringToFrontEnabled", screen.BringToFrontEnabled);

    auto& volume = s.Volume;
    // Clamped rather than range-checked: a stored 70000 becomes 65535, where Int would have left
    // the value already in the model.
    k.IntClamped(kVolume, "WinWavVol", volume.WinWavVol, 0, 65535);
    k.IntClamped(kVolume, "WinMasterVol", volume.WinMasterVol, 0, 65535);
    k.Phase(2);
    k.Int(kVolume, "PreAmpVolume", volume.PreAmpVolume, 0, 32767);
    k.Flag(kVolume, "DisableMVSetup", volume.DisableMVSetup);
    k.Flag(kVolume, "DisableFadeOut", volume.DisableFadeOut);
    k.Phase(1);

    // A negative count would delete every backup.
    k.Int(kBackup, "NoOfBackups", s.Backup.NoOfBackups, 1);

    // Both strings go through one call because the padding of Hidden depends on the length of
    // Disabled.
    k.DisableHide(s.DsblHide);

    auto& plugin = s.Plugin;
    k.Phase(2);
    k.Int(kPlugin, "VISGain", plugin.VISGain, 0, 32767);
    k.Text(kPlugin, "VISName", plugin.VISName);
    k.Flag(kPlugin, "LoadVIS", plugin.LoadVIS);
    k.Flag(kPlugin, "FloatVIS", plugin.FloatVIS);
    k.Text(kPlugin, "DSPName", plugin.DSPName);
    k.Flag(kPlugin, "LoadDSP", plugin.LoadDSP);
    k.Phase(1);

    auto& search = s.SearchPanel;
    k.Int(kSearchPanel, "AlbumArtistField", search.AlbumArtistField, 1, 6);
    k.Int(kSearchPanel, "TrackArtistField", search.TrackArtistField, 1, 6);
    k.Int(kSearchPanel, "AlbumTitleField", search.AlbumTitleField, 1, 6);
    k.Int(kSearchPanel, "TrackTitleField", search.TrackTitleField, 1, 6);
    k.Delimiter("Delimiter1", search.Delimiter1);
    k.Delimiter("Delimiter2", search.Delimiter2);

    k.Text(kMP3ToWave, "WavePath", s.MP3ToWave.WavePath);
    k.Flag(kMP3ToWave, "PrefixWave", s.MP3ToWave.PrefixWave);

    k.Accessories(s.Accessories.Accessory);
}

// Reads the keys of one phase of the start; each value holds its default.
class KeyReader {
public:
    // The context is needed for phase 1 only and may be null for phase 2. The file and the context
    // are not copied here, so both must outlive the reader.
    KeyReader(const IniFile& ini, int phase, const MainSettingsContext* context)
        : ini_(ini), phase_(phase), context_(context) {}

    // Called by EveryKey during the walk; it changes which phase the following keys belong to, not
    // the phase being read.
    void Phase(int phase) { current_ = phase; }
    // A value outside min..max leaves the default.
    void Int(const QString& section, const char* key, int& value, int min = INT_MIN, int max = INT_MAX) {
        // Both ends are allowed. With the default limits every int passes, so the value is taken
        // as read.
        IntIf(section, key, value, [min, max](int read) { return read >= min && read <= max; });
    }
    // A number outside min..max is taken as the nearer end, not dropped.
    void IntClamped(const QString& section, const char* key, int& value, int min, int max) {
        if (!Reads())
            return;
        value = std::clamp(ini_.ReadInteger(section, QLatin1String(key), value), min, max);
    }
    // The value already in the model is passed as the fallback, so a missing key changes nothing,
    // and a number that the test refuses is dropped in favour of that same value.
    template <class Allowed> void IntIf(const QString& section, const char* key, int& value, Allowed allowed) {
        if (!Reads())
            return;
        const int read = ini_.ReadInteger(section, QLatin1String(key), value);
        if (allowed(read))
            value = read;
    }
    void Flag(const QString& section, const char* key, bool& value) {
        if (Reads())
            value = ini_.ReadBool(section, QLatin1String(key), value);
    }
    void Text(const QString& section, const char* key, QString& value) {
        if (Reads())
            value = ini_.ReadString(section, QLatin1String(key), value);
    }
    // The work area's size goes into the model before the reads, since Int falls back on what the
    // model holds. A width or height set there earlier is thus replaced.
    void NormalWindow(MainSettings::MainFormKeys& form) {
        if (!Reads())
            return;
        form.NormalWidth = context_->work_area.width();
        form.NormalHeight = context_->work_area.height();
        Int(kMainForm, "NormalLeft", form.NormalLeft);
        Int(kMainForm, "NormalTop", form.NormalTop);
        Int(kMainForm, "NormalWidth", form.NormalWidth);
        Int(kMainForm, "NormalHeight", form.NormalHeight);
        // Clamping waits until all four numbers are in, as the furthest left position depends on
        // the width.
        ClampNormalWindow(form, context_->work_area);
    }
    void TrackListWidths(MainSettings::ButtonsKeys& buttons, const MainSettings::MainFormKeys& form) {
        if (!Reads())
            return;
        // With a normal width of 1280 and neither key stored, a model value of 0 becomes 420 and
        // the second width follows it. A stored TLPanelWidth of 300 is kept and becomes the
        // fallback for FSTLPanelWidth.
        Int(kButtons, "TLPanelWidth", buttons.TLPanelWidth);
        if (buttons.TLPanelWidth == 0)
            buttons.TLPanelWidth = DefaultTrackListPanelWidth(form.NormalWidth);
        buttons.FSTLPanelWidth = buttons.TLPanelWidth;
        // A 0 stored under this key stays 0; the width rule is applied to TLPanelWidth only.
        Int(kButtons, "FSTLPanelWidth", buttons.FSTLPanelWidth);
    }
    void Equalizer(std::array<int, 10>& sliders) {
        if (!Reads())
            return;
        for (int i = 0; i < 10; ++i) {
            // A slider holds a position outside its range at its nearer end.
            const int position = ini_.ReadInteger(kEqualizer, SliderKey(i), sliders[i]);
            // A stored 12 becomes 8 and a stored -20 becomes -8.
            sliders[i] = std::clamp(position, -EqualizerRange, EqualizerRange);
        }
    }
    // Leaves before touching the context outside phase 1, because phase 2 passes a null one.
    void CacheDrive(QString& drive) {
        if (!Reads())
            return;
        // On this system the cache drive is a mount point; a stored value that is no
        // absolute path (a drive letter of another system) reads as the default, the
        // drive of the user's own cache folder, which a user can always write.
        const QString default_drive =
            context_->cache_drive.isEmpty() ? QStringLiteral("/") : context_->cache_drive;
        // A stored "C:" does not begin with "/" and gives the default; a value that does begin
        // with it goes through NormalMountPoint first.
        const QString stored = ini_.ReadString(kCache, QStringLiteral("CacheDrive"), default_drive);
        drive = stored.startsWith(u'/') ? NormalMountPoint(stored) : default_drive;
    }
    // Read as text because the size can exceed an int. The model's current size is no fallback
    // here: a missing key reads as "0" and so gives MinCacheSize.
    void CacheSize(qint64& size) {
        if (Reads())
            size = ParseCacheSize(ini_.ReadString(kCache, QStringLiteral("CacheSize"), QStringLiteral("0")));
    }
    void DisableHide(MainSettings::DsblHideKeys& strings) {
        if (!Reads())
            return;
        Text(kDsblHide, "Disabled", strings.Disabled);
        Text(kDsblHide, "Hidden", strings.Hidden);
        // Runs after both reads, so Disabled has its final stored length when it decides how
        // Hidden is treated.
        PadDisableHide(strings.Disabled, strings.Hidden);
    }
    // The defaults are delimiters as used; only a stored value is unwrapped.
    void Delimiter(const char* key, QString& delimiter) {
        // Without the existence test, a missing key would replace the model's delimiter with an
        // empty string.
        if (Reads() && ini_.ValueExists(kSearchPanel, QLatin1String(key)))
            delimiter = UnwrapDelimiter(ini_.ReadString(kSearchPanel, QLatin1String(key), QString()));
    }
    void Accessories(std::array<QString, 3>& accessories) {
        if (!Reads())
            return;
        for (int i = 0; i < 3; ++i)
            accessories[size_t(i)] = ini_.ReadString(kAccessories, AccessoryKey(i), accessories[size_t(i)]);
    }

private:
    // Every reading method depends on this test, directly or through IntIf, so a key of the other
    // phase leaves the model untouched.
    bool Reads() const { return current_ == phase_; }

    const IniFile& ini_;
    const int phase_;
    const MainSettingsContext* context_;  // phase 1 only
    // Starts at 1 so that the keys ahead of the first Phase call belong to phase 1.
    int current_ = 1;
};

// Writes every key.
class KeyWriter {
public:
    // Opens no batch of its own; SaveMainSettings holds one around the whole walk.
    explicit KeyWriter(IniFile& ini) : ini_(ini) {}

    // Empty because a save writes the keys of both phases in one walk.
    void Phase(int) {}
    // The limits are accepted only to match the reader's signature. The value is written
    // unchecked, so one out of range would be dropped at the next start.
    void Int(const QString& section, const char* key, int value, int = INT_MIN, int = INT_MAX) {
        ini_.WriteInteger(section, QLatin1String(key), value);
    }
    void IntClamped(const QString& section, const char* key, int value, int, int) { Int(section, key, value); }
    template <class Allowed> void IntIf(const QString& section, const char* key, int value, Allowed) {
        Int(section, key, value);
    }
    void Flag(const QString& section, const char* key, bool value) {
        ini_.WriteBool(section, QLatin1String(key), value);
    }
    void Text(const QString& section, const char* key, const QString& value) {
        ini_.WriteString(section, QLatin1String(key), value);
    }
    void NormalWindow(const MainSettings::MainFormKeys& form) {
        Int(kMainForm, "NormalLeft", form.NormalLeft);
        Int(kMainForm, "NormalTop", form.NormalTop);
        Int(kMainForm, "NormalWidth", form.NormalWidth);
        Int(kMainForm, "NormalHeight", form.NormalHeight);
    }
    void TrackListWidths(const MainSettings::ButtonsKeys& buttons, const MainSettings::MainFormKeys&) {
        Int(kButtons, "TLPanelWidth", buttons.TLPanelWidth);
        Int(kButtons, "FSTLPanelWidth", buttons.FSTLPanelWidth);
    }
    void Equalizer(const std::array<int, 10>& sliders) {
        // The model keeps the real positions; only the copy written to the file is taken relative
        // to the mean.
        const std::array<int, 10> stored = EqualizerToStored(sliders);
        for (int i = 0; i < 10; ++i)
            ini_.WriteInteger(kEqualizer, SliderKey(i), stored[size_t(i)]);
    }
    void CacheDrive(const QString& drive) { Text(kCache, "CacheDrive", drive); }
    void CacheSize(qint64 size) { Text(kCache, "CacheSize", QString::number(size)); }
    void DisableHide(const MainSettings::DsblHideKeys& strings) {
        Text(kDsblHide, "Disabled", strings.Disabled);
        Text(kDsblHide, "Hidden", strings.Hidden);
    }
    // A single blank is written as "d b", which Delimiter in the reader turns back into a blank.
    void Delimiter(const char* key, const QString& delimiter) { Text(kSearchPanel, key, WrapDelimiter(delimiter)); }
    void Accessories(const std::array<QString, 3>& accessories) {
        // Erasing first removes the name of a slot that has become empty since the last save. With
        // slots 1 and 3 filled, only Accessory1 and Accessory3 remain.
        ini_.EraseSection(kAccessories);
        for (int i = 0; i < 3; ++i) {
            if (!accessories[size_t(i)].isEmpty())
                ini_.WriteString(kAccessories, AccessoryKey(i), accessories[size_t(i)]);
        }
    }

private:
    IniFile& ini_;
};

}  // namespace

// Worked out on each call from CacheDrive, so it follows a change of drive at once.
QString MainSettings::CacheKeys::CacheFolder() const { return CacheFolderOnDrive(CacheDrive); }

bool ReadProgramSection(IniFile& ini, const QString& version_text, MainSettings& settings) {
    // Gathers the writes below so that they reach the file together at Commit.
    IniFile::Batch batch(ini);
    // The flag must be read before the next line sets it to false, or each run would look like one
    // that ended badly. It stays false in the file until WriteShutDownOk.
    settings.Program.ShutDownOk = ini.ReadBool(kProgram, QStringLiteral("ShutDownOk"), true);
    ini.WriteBool(kProgram, QStringLiteral("ShutDownOk"), false);

    // A file without a version reads as empty and so counts as changed for any version text that
    // is not empty.
    const bool changed = ini.ReadString(kProgram, QStringLiteral("Version"), QString()) != version_text;
    if (changed) {
        ini.EraseSection(kSkins);
        ini.EraseSection(kColors);
        // A missing string has nothing to lift; the strings in force apply to it.
        if (ini.ValueExists(kDsblHide, QStringLiteral("Disabled"))) {
            const QString disabled = ini.ReadString(kDsblHide, QStringLiteral("Disabled"), QString());
            // Keeps the stored length, so "0110" becomes "0000"; PadDisableHide brings it to the
            // length in use later, in phase 1.
            ini.WriteString(kDsblHide, QStringLiteral("Disabled"), QString(disabled.size(), u'0'));
        }
        const QString hidden = ini.ReadString(kDsblHide, QStringLiteral("Hidden"), QString());
        // Ensures that positions 1 and 2 exist. A missing or shorter string is left alone, and
        // phase 1 pads it.
        if (hidden.size() > 3) {
            QString shown(hidden.size(), u'0');
            shown[1] = u'1';
            shown[2] = u'1';
            ini.WriteString(kDsblHide, QStringLiteral("Hidden"), shown);
        }
        // Written even when the keys were absent. Phase 2 then reads false, so no plug-in loads at
        // the first start of a new version until the user turns it on again.
        ini.WriteBool(kPlugin, QStringLiteral("LoadVIS"), false);
        ini.WriteBool(kPlugin, QStringLiteral("LoadDSP"), false);
    }
    ini.WriteString(kProgram, QStringLiteral("Version"), version_text);
    batch.Commit();
    // Set after Commit, so a failed write does not leave the model claiming a version that the
    // file does not hold. ShutDownOk has already been taken over by then.
    settings.Program.Version = version_text;
    return changed;
}

// Opens no batch, as it sets a single key. It undoes the false written at start, and skipping it
// makes the next start treat this run as unclean.
void WriteShutDownOk(IniFile& ini) { ini.WriteBool(kProgram, QStringLiteral("ShutDownOk"), true); }

void LoadMainSettingsPhase1(const IniFile& ini, const MainSettingsContext& context, MainSettings& s) {
    // An old settings file of earlier versions; its absence is no error.
    if (!context.user_folder.isEmpty())
        QFile::remove(QDir(context.user_folder).filePath(QStringLiteral("Velorand.set")));
    // These two defaults must be in the model before the walk, because Text falls back on the
    // value it finds there.
    s.MP3ToWave.WavePath = context.desktop_folder;
    s.Skins.SkinFileName = QDir(context.program_folder).filePath(QStringLiteral("Skins")) + u'/';
    KeyReader reader(ini, 1, &context);
    EveryKey(reader, s);
}

void LoadMainSettingsPhase2(const IniFile& ini, MainSettings& s) {
    // A null context is enough: the methods that use it return early for phase 1 keys, and no
    // phase 2 key needs it.
    KeyReader reader(ini, 2, nullptr);
    EveryKey(reader, s);
    // After a run that did not end cleanly the plug-ins neither load now nor at the next start.
    s.Plugin.LoadVIS = s.Plugin.LoadVIS && s.Program.ShutDownOk;
    // Relies on ReadProgramSection having filled ShutDownOk; a new model holds true, which would
    // let the plug-ins load after any run.
    s.Plugin.LoadDSP = s.Plugin.LoadDSP && s.Program.ShutDownOk;
}

void SaveMainSettings(IniFile& ini, const MainSettings& s) {
    // Without the batch the erasure of the accessories and the many single writes would not form
    // one write of the file.
    IniFile::Batch batch(ini);
    KeyWriter writer(ini);
    EveryKey(writer, s);
    batch.Commit();
}

// Example with a work area of 1920 by 1040 at 0,0: a window 800 wide at left 1500 moves to 1120.
// At top 500 with height 600 it would end at 1100, so it gets height 1040 and top 0.
void ClampNormalWindow(MainSettings::MainFormKeys& window, const QRect& work_area) {
    if (work_area.width() < 1 || work_area.height() < 1)
        return;  // no screen to clamp to
    // The edges are 64-bit because a stored position plus a size can overflow an int. Right and
    // bottom are the first pixels beyond the area, so a window may end exactly on them.
    const qint64 area_left = work_area.x();
    const qint64 area_top = work_area.y();
    const qint64 area_right = area_left + work_area.width();
    const qint64 area_bottom = area_top + work_area.height();

    if (window.NormalWidth > work_area.width() || window.NormalWidth < 1) {
        window.NormalWidth = work_area.width();
        window.NormalLeft = work_area.x();
    }
    // Width now fits, so the right-edge limit is never left of the left edge.
    const qint64 left = std::clamp<qint64>(window.NormalLeft, area_left, area_right - window.NormalWidth);
    // Fits an int again: the result is the old position, or lies between the area's left edge and
    // that position.
    window.NormalLeft = static_cast<int>(left);

    // The top is lowered into the area before the bottom is tested; a window above the area could
    // otherwise pass the test and then reach below it once moved.
    if (window.NormalTop < area_top)
        window.NormalTop = work_area.y();
    if (window.NormalHeight < 1 || qint64(window.NormalTop) + window.NormalHeight > area_bottom) {
        window.NormalHeight = work_area.height();
        window.NormalTop = work_area.y();
    }
}

// The steps are at 800, 1024 and 10000: 799 gives 275, 800 gives 328, 1024 gives 420 and 10000
// gives 0.
int DefaultTrackListPanelWidth(int normal_width) {
    if (normal_width < 800)
        return 275;
    if (normal_width < 1024)
        return 328;
    if (normal_width <= 9999)
        return 420;
    return 0;
}

// Ten sliders at 3 have the mean 3 and are all stored as 0. One at 8 and nine at -8 sum to -64,
// giving the mean -6: the first becomes 14 and is held at 8, the others become -2.
std::array<int, 10> EqualizerToStored(const std::array<int, 10>& positions) {
    qint64 sum = 0;
    for (int position : positions)
        sum += position;
    const qint64 mean = sum / 10;  // cut toward zero
    std::array<int, 10> stored{};
    for (int i = 0; i < 10; ++i)
        stored[i] = static_cast<int>(std::clamp<qint64>(positions[i] - mean, -EqualizerRange, EqualizerRange));
    return stored;
}

QString WrapDelimiter(const QString& delimiter) { return u'd' + delimiter + u'b'; }

// "d;b" gives ";" and "db" gives an empty delimiter, while a plain ";" is returned unchanged.
QString UnwrapDelimiter(const QString& stored) {
    if (stored.size() >= 2 && stored.startsWith(u'd') && stored.endsWith(u'b'))
        return stored.mid(1, stored.size() - 2);
    return stored;
}

void PadDisableHide(QString& disabled, QString& hidden) {
    const auto fit = [](QString& text) {
        if (text.size() < LockDownLength)
            text += QString(LockDownLength - text.size(), u'0');
        else
            text.truncate(LockDownLength);
    };
    // The length of Disabled decides for both strings. If it is 40, zeros fill both up to 70 and
    // Hidden gets its two marks whatever it held there; if it is 70, Hidden keeps its own marks.
    if (disabled.size() != LockDownLength) {
        fit(disabled);
        fit(hidden);
        // Must follow the fitting, since an empty Hidden has no such positions before it.
        hidden[1] = u'1';
        hidden[2] = u'1';
    } else {
        fit(hidden);
    }
}
