#include "player/MainSettings.h"

#include "platform/DriveTable.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <initializer_list>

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

QString SliderKey(int index) { return QStringLiteral("Slider%1").arg(index + 1, 2, 10, QChar(u'0')); }
QString AccessoryKey(int index) { return QStringLiteral("Accessory%1").arg(index + 1); }

// Reads an integer into value, which holds the default; a value outside min..max
// leaves the default.
void ReadInt(const IniFile& ini, const QString& section, const char* key, int& value, int min = INT_MIN,
             int max = INT_MAX) {
    const int read = ini.ReadInteger(section, QLatin1String(key), value);
    if (read >= min && read <= max)
        value = read;
}

// Reads an integer that must be one of allowed.
void ReadIntOneOf(const IniFile& ini, const QString& section, const char* key, int& value,
                  std::initializer_list<int> allowed) {
    const int read = ini.ReadInteger(section, QLatin1String(key), value);
    if (std::find(allowed.begin(), allowed.end(), read) != allowed.end())
        value = read;
}

void ReadFlag(const IniFile& ini, const QString& section, const char* key, bool& value) {
    value = ini.ReadBool(section, QLatin1String(key), value);
}

void ReadText(const IniFile& ini, const QString& section, const char* key, QString& value) {
    value = ini.ReadString(section, QLatin1String(key), value);
}

void WriteInt(IniFile& ini, const QString& section, const char* key, int value) {
    ini.WriteInteger(section, QLatin1String(key), value);
}
void WriteFlag(IniFile& ini, const QString& section, const char* key, bool value) {
    ini.WriteBool(section, QLatin1String(key), value);
}
void WriteText(IniFile& ini, const QString& section, const char* key, const QString& value) {
    ini.WriteString(section, QLatin1String(key), value);
}

// Text of a 64-bit cache size; anything but a decimal number counts as 0, and the
// result is raised to the minimum.
qint64 ParseCacheSize(const QString& text) {
    bool ok = false;
    const qint64 size = text.toLongLong(&ok, 10);
    return ok ? std::max(size, MinCacheSize) : MinCacheSize;
}

}  // namespace

QString MainSettings::CacheKeys::CacheFolder() const {
    QString folder = CacheDrive.isEmpty() ? QStringLiteral("/") : CacheDrive;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("VLCache/");
}

bool ReadProgramSection(IniFile& ini, const QString& version_text, MainSettings& settings) {
    IniFile::Batch batch(ini);
    settings.Program.ShutDownOk = ini.ReadBool(kProgram, QStringLiteral("ShutDownOk"), true);
    ini.WriteBool(kProgram, QStringLiteral("ShutDownOk"), false);

    const bool changed = ini.ReadString(kProgram, QStringLiteral("Version"), QString()) != version_text;
    if (changed) {
        ini.EraseSection(kSkins);
        ini.EraseSection(kColors);
        // A missing string has nothing to lift; the strings in force apply to it.
        if (ini.ValueExists(kDsblHide, QStringLiteral("Disabled"))) {
            const QString disabled = ini.ReadString(kDsblHide, QStringLiteral("Disabled"), QString());
            ini.WriteString(kDsblHide, QStringLiteral("Disabled"), QString(disabled.size(), u'0'));
        }
        const QString hidden = ini.ReadString(kDsblHide, QStringLiteral("Hidden"), QString());
        if (hidden.size() > 3) {
            QString shown(hidden.size(), u'0');
            shown[1] = u'1';
            shown[2] = u'1';
            ini.WriteString(kDsblHide, QStringLiteral("Hidden"), shown);
        }
        ini.WriteBool(kPlugin, QStringLiteral("LoadVIS"), false);
        ini.WriteBool(kPlugin, QStringLiteral("LoadDSP"), false);
    }
    ini.WriteString(kProgram, QStringLiteral("Version"), version_text);
    batch.Commit();
    settings.Program.Version = version_text;
    return changed;
}

void WriteShutDownOk(IniFile& ini) { ini.WriteBool(kProgram, QStringLiteral("ShutDownOk"), true); }

void LoadMainSettingsPhase1(const IniFile& ini, const MainSettingsContext& context, MainSettings& s) {
    // An old settings file of earlier versions; its absence is no error.
    if (!context.user_folder.isEmpty())
        QFile::remove(QDir(context.user_folder).filePath(QStringLiteral("Velorand.set")));

    auto& form = s.MainForm;
    form.NormalWidth = context.work_area.width();
    form.NormalHeight = context.work_area.height();
    ReadInt(ini, kMainForm, "NormalLeft", form.NormalLeft);
    ReadInt(ini, kMainForm, "NormalTop", form.NormalTop);
    ReadInt(ini, kMainForm, "NormalWidth", form.NormalWidth);
    ReadInt(ini, kMainForm, "NormalHeight", form.NormalHeight);
    ReadFlag(ini, kMainForm, "FullScreen", form.FullScreen);
    ReadInt(ini, kMainForm, "PlayerTextSize", form.PlayerTextSize, 1, 4);
    ReadInt(ini, kMainForm, "ListTextSize", form.ListTextSize, 1, 5);
    ReadInt(ini, kMainForm, "ListIconSize", form.ListIconSize, 1, 3);
    ReadInt(ini, kMainForm, "VScrollIncrement", form.VScrollIncrement);
    ReadText(ini, kMainForm, "DialogUsers", form.DialogUsers);
    ClampNormalWindow(form, context.work_area);

    auto& buttons = s.Buttons;
    ReadFlag(ini, kButtons, "RepeatOn", buttons.RepeatOn);
    ReadFlag(ini, kButtons, "ShuffleOn", buttons.ShuffleOn);
    ReadFlag(ini, kButtons, "CrossFade", buttons.CrossFade);
    ReadFlag(ini, kButtons, "TurnFilterOn", buttons.TurnFilterOn);
    ReadInt(ini, kButtons, "CurrentView", buttons.CurrentView, 0, 31);
    ReadInt(ini, kButtons, "ViewButtonPos", buttons.ViewButtonPos, 0, 31);
    ReadInt(ini, kButtons, "TLPanelWidth", buttons.TLPanelWidth);
    if (buttons.TLPanelWidth == 0)
        buttons.TLPanelWidth = DefaultTrackListPanelWidth(form.NormalWidth);
    buttons.FSTLPanelWidth = buttons.TLPanelWidth;
    ReadInt(ini, kButtons, "FSTLPanelWidth", buttons.FSTLPanelWidth);

    ReadInt(ini, kClock, "ClockStartTime", s.Clock.ClockStartTime, 0, 1439);
    ReadInt(ini, kClock, "ClockStopTime", s.Clock.ClockStopTime, 0, 1439);

    s.MP3ToWave.WavePath = context.desktop_folder;
    ReadText(ini, kMP3ToWave, "WavePath", s.MP3ToWave.WavePath);
    ReadFlag(ini, kMP3ToWave, "PrefixWave", s.MP3ToWave.PrefixWave);

    for (int i = 0; i < 10; ++i) {
        // A slider holds a position outside its range at its nearer end.
        const int position = ini.ReadInteger(kEqualizer, SliderKey(i), s.Equalizer.Slider[i]);
        s.Equalizer.Slider[i] = std::clamp(position, -EqualizerRange, EqualizerRange);
    }

    auto& cache = s.Cache;
    ReadFlag(ini, kCache, "CacheRemovable", cache.CacheRemovable);
    ReadFlag(ini, kCache, "CacheNetwork", cache.CacheNetwork);
    // On this system the cache drive is a mount point; a stored value that is no
    // absolute path (a drive letter of another system) reads as the program's drive.
    const QString program_drive = context.program_drive.isEmpty() ? QStringLiteral("/") : context.program_drive;
    const QString drive = ini.ReadString(kCache, QStringLiteral("CacheDrive"), program_drive);
    cache.CacheDrive = drive.startsWith(u'/') ? NormalMountPoint(drive) : program_drive;
    cache.CacheSize = ParseCacheSize(ini.ReadString(kCache, QStringLiteral("CacheSize"), QStringLiteral("0")));
    ReadFlag(ini, kCache, "CacheSync", cache.CacheSync);
    ReadFlag(ini, kCache, "PreCache", cache.PreCache);

    auto& display = s.Display;
    ReadInt(ini, kDisplay, "ArtistCase", display.ArtistCase);
    ReadInt(ini, kDisplay, "AlbumCase", display.AlbumCase);
    ReadInt(ini, kDisplay, "TrackCase", display.TrackCase);
    ReadFlag(ini, kDisplay, "TimeCountUp", display.TimeCountUp);
    ReadFlag(ini, kDisplay, "AudioLevelGuage", display.AudioLevelGuage);
    ReadInt(ini, kDisplay, "SpectrumKind", display.SpectrumKind);
    ReadFlag(ini, kDisplay, "AAExpanded", display.AAExpanded);

    auto& offline = s.OfflineTracks;
    const int wait = ini.ReadInteger(kOfflineTracks, QStringLiteral("WaitForOfflineTrack"), offline.WaitForOfflineTrack);
    if ((wait >= 0 && wait <= 120) || wait == 9999)
        offline.WaitForOfflineTrack = wait;
    ReadFlag(ini, kOfflineTracks, "PollCDRoms", offline.PollCDRoms);
    ReadFlag(ini, kOfflineTracks, "PollNetworkDrives", offline.PollNetworkDrives);
    ReadText(ini, kOfflineTracks, "DriveList", offline.DriveList);

    ReadInt(ini, kPerformance, "Priority", s.Performance.Priority, 1, 3);
    ReadIntOneOf(ini, kPerformance, "WaveOutBufferSize", s.Performance.WaveOutBufferSize,
                 {2048, 4096, 8192, 12288, 16384, 24576, 32768});
    ReadFlag(ini, kPerformance, "BypassEq", s.Performance.BypassEq);

    ReadFlag(ini, kNormalize, "AutoNormalize", s.Normalize.AutoNormalize);
    ReadInt(ini, kNormalize, "ScanIntervalPos", s.Normalize.ScanIntervalPos, 0, 100);

    s.Skins.SkinFileName = QDir(context.program_folder).filePath(QStringLiteral("Skins")) + u'/';
    ReadText(ini, kSkins, "SkinFileName", s.Skins.SkinFileName);
    ReadFlag(ini, kSkins, "LoadSkins", s.Skins.LoadSkins);
    ReadFlag(ini, kSkins, "SkinWasLoaded", s.Skins.SkinWasLoaded);

    ReadFlag(ini, kRemote, "EnableCmdCheck", s.Remote.EnableCmdCheck);
    ReadInt(ini, kRemote, "CmdCheckInterval", s.Remote.CmdCheckInterval, 1, 50);

    ReadText(ini, kSoundCards, "SoundCardName", s.SoundCards.SoundCardName);
    ReadText(ini, kSoundCards, "MixerName", s.SoundCards.MixerName);

    ReadFlag(ini, kHelp, "ShowHints", s.Help.ShowHints);
    ReadFlag(ini, kHelp, "ShowListHints", s.Help.ShowListHints);

    auto& screen = s.Screen;
    ReadFlag(ini, kScreen, "DisableWinScreenSaver", screen.DisableWinScreenSaver);
    ReadFlag(ini, kScreen, "DisablePowerMan", screen.DisablePowerMan);
    ReadInt(ini, kScreen, "ScreenSaveDelay", screen.ScreenSaveDelay, 5, 9999);
    ReadInt(ini, kScreen, "SSType", screen.SSType, 1, 4);
    ReadFlag(ini, kScreen, "ScreenSaveEnabled", screen.ScreenSaveEnabled);
    ReadInt(ini, kScreen, "BringToFrontDelay", screen.BringToFrontDelay, 10, 9999);
    ReadFlag(ini, kScreen, "BringToFrontEnabled", screen.BringToFrontEnabled);

    // A negative count would delete every backup.
    ReadInt(ini, kBackup, "NoOfBackups", s.Backup.NoOfBackups, 1);

    ReadText(ini, kDsblHide, "Disabled", s.DsblHide.Disabled);
    ReadText(ini, kDsblHide, "Hidden", s.DsblHide.Hidden);
    PadDisableHide(s.DsblHide.Disabled, s.DsblHide.Hidden);

    ReadInt(ini, kVolume, "WinWavVol", s.Volume.WinWavVol, 0, 65535);
    ReadInt(ini, kVolume, "WinMasterVol", s.Volume.WinMasterVol, 0, 65535);

    auto& search = s.SearchPanel;
    ReadInt(ini, kSearchPanel, "AlbumArtistField", search.AlbumArtistField, 1, 6);
    ReadInt(ini, kSearchPanel, "TrackArtistField", search.TrackArtistField, 1, 6);
    ReadInt(ini, kSearchPanel, "AlbumTitleField", search.AlbumTitleField, 1, 6);
    ReadInt(ini, kSearchPanel, "TrackTitleField", search.TrackTitleField, 1, 6);
    // The defaults are delimiters as used; only a stored value is unwrapped.
    if (ini.ValueExists(kSearchPanel, QStringLiteral("Delimiter1")))
        search.Delimiter1 = UnwrapDelimiter(ini.ReadString(kSearchPanel, QStringLiteral("Delimiter1"), QString()));
    if (ini.ValueExists(kSearchPanel, QStringLiteral("Delimiter2")))
        search.Delimiter2 = UnwrapDelimiter(ini.ReadString(kSearchPanel, QStringLiteral("Delimiter2"), QString()));

    for (int i = 0; i < 3; ++i)
        s.Accessories.Accessory[i] = ini.ReadString(kAccessories, AccessoryKey(i), s.Accessories.Accessory[i]);
}

void LoadMainSettingsPhase2(const IniFile& ini, MainSettings& s) {
    ReadInt(ini, kVolume, "PreAmpVolume", s.Volume.PreAmpVolume, 0, 32767);
    ReadFlag(ini, kVolume, "DisableMVSetup", s.Volume.DisableMVSetup);
    ReadFlag(ini, kVolume, "DisableFadeOut", s.Volume.DisableFadeOut);

    ReadInt(ini, kCrossFade, "BeforeEnd", s.CrossFade.BeforeEnd, 0, 15000);
    ReadInt(ini, kCrossFade, "FadeOut", s.CrossFade.FadeOut, 0, 5000);
    ReadInt(ini, kCrossFade, "FadeIn", s.CrossFade.FadeIn, 0, 5000);

    auto& plugin = s.Plugin;
    ReadInt(ini, kPlugin, "VISGain", plugin.VISGain, 0, 32767);
    ReadText(ini, kPlugin, "VISName", plugin.VISName);
    ReadFlag(ini, kPlugin, "LoadVIS", plugin.LoadVIS);
    ReadFlag(ini, kPlugin, "FloatVIS", plugin.FloatVIS);
    ReadText(ini, kPlugin, "DSPName", plugin.DSPName);
    ReadFlag(ini, kPlugin, "LoadDSP", plugin.LoadDSP);
    // After a run that did not end cleanly the plug-ins neither load now nor at the next start.
    plugin.LoadVIS = plugin.LoadVIS && s.Program.ShutDownOk;
    plugin.LoadDSP = plugin.LoadDSP && s.Program.ShutDownOk;
}

void SaveMainSettings(IniFile& ini, const MainSettings& s) {
    IniFile::Batch batch(ini);
    const auto& form = s.MainForm;
    WriteInt(ini, kMainForm, "NormalLeft", form.NormalLeft);
    WriteInt(ini, kMainForm, "NormalTop", form.NormalTop);
    WriteInt(ini, kMainForm, "NormalWidth", form.NormalWidth);
    WriteInt(ini, kMainForm, "NormalHeight", form.NormalHeight);
    WriteFlag(ini, kMainForm, "FullScreen", form.FullScreen);
    WriteInt(ini, kMainForm, "PlayerTextSize", form.PlayerTextSize);
    WriteInt(ini, kMainForm, "ListTextSize", form.ListTextSize);
    WriteInt(ini, kMainForm, "ListIconSize", form.ListIconSize);
    WriteInt(ini, kMainForm, "VScrollIncrement", form.VScrollIncrement);
    WriteText(ini, kMainForm, "DialogUsers", form.DialogUsers);

    const auto& buttons = s.Buttons;
    WriteFlag(ini, kButtons, "RepeatOn", buttons.RepeatOn);
    WriteFlag(ini, kButtons, "ShuffleOn", buttons.ShuffleOn);
    WriteFlag(ini, kButtons, "CrossFade", buttons.CrossFade);
    WriteFlag(ini, kButtons, "TurnFilterOn", buttons.TurnFilterOn);
    WriteInt(ini, kButtons, "CurrentView", buttons.CurrentView);
    WriteInt(ini, kButtons, "ViewButtonPos", buttons.ViewButtonPos);
    WriteInt(ini, kButtons, "TLPanelWidth", buttons.TLPanelWidth);
    WriteInt(ini, kButtons, "FSTLPanelWidth", buttons.FSTLPanelWidth);

    const auto& display = s.Display;
    WriteInt(ini, kDisplay, "ArtistCase", display.ArtistCase);
    WriteInt(ini, kDisplay, "AlbumCase", display.AlbumCase);
    WriteInt(ini, kDisplay, "TrackCase", display.TrackCase);
    WriteFlag(ini, kDisplay, "TimeCountUp", display.TimeCountUp);
    WriteFlag(ini, kDisplay, "AudioLevelGuage", display.AudioLevelGuage);
    WriteInt(ini, kDisplay, "SpectrumKind", display.SpectrumKind);
    WriteFlag(ini, kDisplay, "AAExpanded", display.AAExpanded);

    WriteInt(ini, kClock, "ClockStartTime", s.Clock.ClockStartTime);
    WriteInt(ini, kClock, "ClockStopTime", s.Clock.ClockStopTime);

    const std::array<int, 10> stored = EqualizerToStored(s.Equalizer.Slider);
    for (int i = 0; i < 10; ++i)
        ini.WriteInteger(kEqualizer, SliderKey(i), stored[i]);

    const auto& cache = s.Cache;
    WriteFlag(ini, kCache, "CacheRemovable", cache.CacheRemovable);
    WriteFlag(ini, kCache, "CacheNetwork", cache.CacheNetwork);
    WriteText(ini, kCache, "CacheDrive", cache.CacheDrive);
    WriteText(ini, kCache, "CacheSize", QString::number(cache.CacheSize));
    WriteFlag(ini, kCache, "CacheSync", cache.CacheSync);
    WriteFlag(ini, kCache, "PreCache", cache.PreCache);

    const auto& offline = s.OfflineTracks;
    WriteInt(ini, kOfflineTracks, "WaitForOfflineTrack", offline.WaitForOfflineTrack);
    WriteFlag(ini, kOfflineTracks, "PollCDRoms", offline.PollCDRoms);
    WriteFlag(ini, kOfflineTracks, "PollNetworkDrives", offline.PollNetworkDrives);
    WriteText(ini, kOfflineTracks, "DriveList", offline.DriveList);

    WriteInt(ini, kPerformance, "Priority", s.Performance.Priority);
    WriteInt(ini, kPerformance, "WaveOutBufferSize", s.Performance.WaveOutBufferSize);
    WriteFlag(ini, kPerformance, "BypassEq", s.Performance.BypassEq);

    WriteFlag(ini, kNormalize, "AutoNormalize", s.Normalize.AutoNormalize);
    WriteInt(ini, kNormalize, "ScanIntervalPos", s.Normalize.ScanIntervalPos);

    WriteText(ini, kSkins, "SkinFileName", s.Skins.SkinFileName);
    WriteFlag(ini, kSkins, "LoadSkins", s.Skins.LoadSkins);
    WriteFlag(ini, kSkins, "SkinWasLoaded", s.Skins.SkinWasLoaded);

    WriteFlag(ini, kRemote, "EnableCmdCheck", s.Remote.EnableCmdCheck);
    WriteInt(ini, kRemote, "CmdCheckInterval", s.Remote.CmdCheckInterval);

    WriteInt(ini, kCrossFade, "BeforeEnd", s.CrossFade.BeforeEnd);
    WriteInt(ini, kCrossFade, "FadeOut", s.CrossFade.FadeOut);
    WriteInt(ini, kCrossFade, "FadeIn", s.CrossFade.FadeIn);

    WriteText(ini, kSoundCards, "SoundCardName", s.SoundCards.SoundCardName);
    WriteText(ini, kSoundCards, "MixerName", s.SoundCards.MixerName);

    WriteFlag(ini, kHelp, "ShowHints", s.Help.ShowHints);
    WriteFlag(ini, kHelp, "ShowListHints", s.Help.ShowListHints);

    const auto& screen = s.Screen;
    WriteFlag(ini, kScreen, "DisableWinScreenSaver", screen.DisableWinScreenSaver);
    WriteFlag(ini, kScreen, "DisablePowerMan", screen.DisablePowerMan);
    WriteInt(ini, kScreen, "ScreenSaveDelay", screen.ScreenSaveDelay);
    WriteInt(ini, kScreen, "SSType", screen.SSType);
    WriteFlag(ini, kScreen, "ScreenSaveEnabled", screen.ScreenSaveEnabled);
    WriteInt(ini, kScreen, "BringToFrontDelay", screen.BringToFrontDelay);
    WriteFlag(ini, kScreen, "BringToFrontEnabled", screen.BringToFrontEnabled);

    const auto& volume = s.Volume;
    WriteInt(ini, kVolume, "WinWavVol", volume.WinWavVol);
    WriteInt(ini, kVolume, "WinMasterVol", volume.WinMasterVol);
    WriteInt(ini, kVolume, "PreAmpVolume", volume.PreAmpVolume);
    WriteFlag(ini, kVolume, "DisableMVSetup", volume.DisableMVSetup);
    WriteFlag(ini, kVolume, "DisableFadeOut", volume.DisableFadeOut);

    WriteInt(ini, kBackup, "NoOfBackups", s.Backup.NoOfBackups);

    WriteText(ini, kDsblHide, "Disabled", s.DsblHide.Disabled);
    WriteText(ini, kDsblHide, "Hidden", s.DsblHide.Hidden);

    const auto& plugin = s.Plugin;
    WriteInt(ini, kPlugin, "VISGain", plugin.VISGain);
    WriteText(ini, kPlugin, "VISName", plugin.VISName);
    WriteFlag(ini, kPlugin, "LoadVIS", plugin.LoadVIS);
    WriteFlag(ini, kPlugin, "FloatVIS", plugin.FloatVIS);
    WriteText(ini, kPlugin, "DSPName", plugin.DSPName);
    WriteFlag(ini, kPlugin, "LoadDSP", plugin.LoadDSP);

    const auto& search = s.SearchPanel;
    WriteInt(ini, kSearchPanel, "AlbumArtistField", search.AlbumArtistField);
    WriteInt(ini, kSearchPanel, "TrackArtistField", search.TrackArtistField);
    WriteInt(ini, kSearchPanel, "AlbumTitleField", search.AlbumTitleField);
    WriteInt(ini, kSearchPanel, "TrackTitleField", search.TrackTitleField);
    WriteText(ini, kSearchPanel, "Delimiter1", WrapDelimiter(search.Delimiter1));
    WriteText(ini, kSearchPanel, "Delimiter2", WrapDelimiter(search.Delimiter2));

    WriteText(ini, kMP3ToWave, "WavePath", s.MP3ToWave.WavePath);
    WriteFlag(ini, kMP3ToWave, "PrefixWave", s.MP3ToWave.PrefixWave);

    ini.EraseSection(kAccessories);
    for (int i = 0; i < 3; ++i) {
        if (!s.Accessories.Accessory[i].isEmpty())
            ini.WriteString(kAccessories, AccessoryKey(i), s.Accessories.Accessory[i]);
    }
    batch.Commit();
}

void ClampNormalWindow(MainSettings::MainFormKeys& window, const QRect& work_area) {
    if (work_area.width() < 1 || work_area.height() < 1)
        return;  // no screen to clamp to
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
    window.NormalLeft = static_cast<int>(left);

    if (window.NormalTop < area_top)
        window.NormalTop = work_area.y();
    if (window.NormalHeight < 1 || qint64(window.NormalTop) + window.NormalHeight > area_bottom) {
        window.NormalHeight = work_area.height();
        window.NormalTop = work_area.y();
    }
}

int DefaultTrackListPanelWidth(int normal_width) {
    if (normal_width < 800)
        return 275;
    if (normal_width < 1024)
        return 328;
    if (normal_width <= 9999)
        return 420;
    return 0;
}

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
    if (disabled.size() != LockDownLength) {
        fit(disabled);
        fit(hidden);
        hidden[1] = u'1';
        hidden[2] = u'1';
    } else {
        fit(hidden);
    }
}
