#pragma once
// The main settings file "Velorand.ini": every key the main program keeps between runs,
// with its default, read at start in two phases and written back whole at power-down.
// The model holds values only; the main window and the settings window apply them to
// their controls and put the controls' values back before the save. The player reads the
// model, never a widget. User-interface thread only.
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>

class IniFile;

// The file's name inside UserFolder.
inline constexpr char MainIniName[] = "Velorand.ini";
// Length of the two lock-down strings in use.
inline constexpr int LockDownLength = 70;
// The smallest cache size limit, in bytes.
inline constexpr qint64 MinCacheSize = 100000000;
// The master equaliser sliders run from -EqualizerRange to +EqualizerRange.
inline constexpr int EqualizerRange = 8;

// What some defaults depend on; the start fixes it before phase 1.
struct MainSettingsContext {
    QRect work_area;         // the screen's work area found at start, in pixels
    QString program_folder;  // ProgramFolder
    QString cache_drive;     // mount point of the drive holding the user's own cache folder
    QString desktop_folder;  // DesktopFolder
    QString user_folder;     // UserFolder; an old "Velorand.set" there is deleted by phase 1
};

class MainSettings {
public:
    // Written by the start and the end only, never by SaveMainSettings.
    struct ProgramKeys {
        bool ShutDownOk = true;  // the previous run ended cleanly (as read at start)
        QString Version;         // the version text stored for this run
    };
    struct MainFormKeys {
        int NormalLeft = 0;
        int NormalTop = 0;
        int NormalWidth = 0;   // default: the work area's width
        int NormalHeight = 0;  // default: the work area's height
        bool FullScreen = false;
        int PlayerTextSize = 3;  // 1 to 4
        int ListTextSize = 2;    // 1 to 5
        int ListIconSize = 1;    // 1 to 3
        int VScrollIncrement = 17;
        QString DialogUsers = "1111111111";
    };
    struct ButtonsKeys {
        bool RepeatOn = false;
        bool ShuffleOn = false;
        bool CrossFade = false;
        bool TurnFilterOn = false;
        int CurrentView = 0;    // 0 to 31
        int ViewButtonPos = 0;  // 0 to 31
        int TLPanelWidth = 0;   // after phase 1: the width rule applied when stored as 0
        int FSTLPanelWidth = 0;
    };
    struct ClockKeys {
        int ClockStartTime = 0;  // minutes after midnight, 0 to 1439
        int ClockStopTime = 0;
    };
    struct MP3ToWaveKeys {
        QString WavePath;  // default: DesktopFolder
        bool PrefixWave = true;
    };
    struct EqualizerKeys {
        // Slider positions of bands 1 to 10 (keys Slider01 to Slider10), -8 to 8.
        std::array<int, 10> Slider{};
    };
    struct CacheKeys {
        bool CacheRemovable = false;
        bool CacheNetwork = false;
        QString CacheDrive;  // mount point of the cache folder's drive; default: the user's cache drive
        qint64 CacheSize = MinCacheSize;  // bytes, never below MinCacheSize
        bool CacheSync = false;
        bool PreCache = false;

        bool CachingOn() const { return CacheRemovable || CacheNetwork; }
        // The cache folder on CacheDrive (CacheFolderOnDrive), with its trailing "/".
        QString CacheFolder() const;
    };
    struct DisplayKeys {
        int ArtistCase = 0;  // the marquees' case marks
        int AlbumCase = 0;
        int TrackCase = 0;
        bool TimeCountUp = true;
        bool AudioLevelGuage = true;
        int SpectrumKind = 1;
        bool AAExpanded = false;
    };
    struct OfflineTracksKeys {
        int WaitForOfflineTrack = 60;  // seconds, 0 to 120 or 9999
        bool PollCDRoms = true;
        bool PollNetworkDrives = true;
        QString DriveList;
    };
    struct PerformanceKeys {
        int Priority = 1;  // 1 to 3
        int WaveOutBufferSize = 4096;
        bool BypassEq = false;
    };
    struct NormalizeKeys {
        bool AutoNormalize = true;
        int ScanIntervalPos = 75;  // 0 to 100
    };
    struct SkinsKeys {
        QString SkinFileName;  // default: the "Skins/" folder in ProgramFolder
        bool LoadSkins = false;
        bool SkinWasLoaded = false;
    };
    struct RemoteKeys {
        bool EnableCmdCheck = false;
        int CmdCheckInterval = 5;  // player-timer ticks, 1 to 50
    };
    struct SoundCardsKeys {
        QString SoundCardName = "None";
        QString MixerName = "None";
    };
    struct HelpKeys {
        bool ShowHints = true;
        bool ShowListHints = true;
    };
    struct ScreenKeys {
        bool DisableWinScreenSaver = false;
        bool DisablePowerMan = false;
        int ScreenSaveDelay = 600;  // seconds, 5 to 9999
        int SSType = 3;             // 1 to 4
        bool ScreenSaveEnabled = false;
        int BringToFrontDelay = 500;  // seconds, 10 to 9999
        bool BringToFrontEnabled = false;
    };
    struct BackupKeys {
        int NoOfBackups = 15;  // 1 or more: a backup keeps at least itself
    };
    struct DsblHideKeys {
        // The strings in force before the stored ones are read: nothing disabled, only
        // the help and mute buttons hidden.
        QString Disabled = QString(LockDownLength, u'0');
        QString Hidden = QStringLiteral("011") + QString(LockDownLength - 3, u'0');
    };
    struct VolumeKeys {
        int WinWavVol = 32767;     // mixer level 0 to 65535
        int WinMasterVol = 32767;  // mixer level 0 to 65535
        int PreAmpVolume = 16383;  // 0 to 32767; phase 2
        bool DisableMVSetup = false;  // phase 2
        bool DisableFadeOut = false;  // phase 2
    };
    struct PluginKeys {  // all read in phase 2
        int VISGain = 24575;  // 0 to 32767
        QString VISName;
        bool LoadVIS = false;
        bool FloatVIS = false;
        QString DSPName;
        bool LoadDSP = false;
    };
    struct SearchPanelKeys {
        int AlbumArtistField = 2;  // each 1 to 6
        int TrackArtistField = 6;
        int AlbumTitleField = 3;
        int TrackTitleField = 4;
        QString Delimiter1;  // as used, not in the stored "d...b" form
        QString Delimiter2 = "@";
    };
    struct CrossFadeKeys {  // all read in phase 2; milliseconds
        int BeforeEnd = 10000;  // 0 to 15000
        int FadeOut = 2500;     // 0 to 5000
        int FadeIn = 1500;      // 0 to 5000
    };
    struct AccessoriesKeys {
        // Component names of the visuals in slots 1 to 3 (keys Accessory1 to Accessory3);
        // empty: the slot keeps its built-in visual, and nothing is stored for it.
        std::array<QString, 3> Accessory;
    };

    ProgramKeys Program;
    MainFormKeys MainForm;
    ButtonsKeys Buttons;
    ClockKeys Clock;
    MP3ToWaveKeys MP3ToWave;
    EqualizerKeys Equalizer;
    CacheKeys Cache;
    DisplayKeys Display;
    OfflineTracksKeys OfflineTracks;
    PerformanceKeys Performance;
    NormalizeKeys Normalize;
    SkinsKeys Skins;
    RemoteKeys Remote;
    SoundCardsKeys SoundCards;
    HelpKeys Help;
    ScreenKeys Screen;
    BackupKeys Backup;
    DsblHideKeys DsblHide;
    VolumeKeys Volume;
    PluginKeys Plugin;
    SearchPanelKeys SearchPanel;
    CrossFadeKeys CrossFade;
    AccessoriesKeys Accessories;
};

// Reading rules shared by every key: a missing key, or an integer or flag that is not a
// decimal number within int, reads as the default; so does an integer outside its range
// above. Flags are true for any integer but 0. Reads never throw.

// The start's part, before phase 1: remembers [Program] ShutDownOk (default true) in
// settings.Program and writes it false at once; when the stored Version differs from
// version_text, erases [Skins] and [Colors], lifts every lock-down ([DsblHide] Disabled,
// when stored, all "0" at its stored length; a Hidden longer than 3 characters all "0" but
// its 2nd and 3rd characters "1") and writes [Plugin] LoadVIS and LoadDSP false; then stores
// version_text as Version. Returns whether the version changed.
// All of it is one write of the file. Throws FileError when the file cannot be written; it
// is then unchanged.
bool ReadProgramSection(IniFile& ini, const QString& version_text, MainSettings& settings);

// The last power-down step and the fatal stop: [Program] ShutDownOk true. Throws FileError.
void WriteShutDownOk(IniFile& ini);

// Phase 1, while the main window is made: deletes "Velorand.set" in the user folder and
// reads [MainForm], [Buttons], [Clock], [MP3ToWave], [Equalizer], [Cache], [Display],
// [OfflineTracks], [Performance], [Normalize], [Skins], [Remote], [SoundCards], [Help],
// [Screen], [Backup], [DsblHide], [Volume] WinWavVol and WinMasterVol, [SearchPanel] and
// [Accessories]. Defaults are the values settings holds (a new model holds the built-in
// ones) but for the window size, WavePath, CacheDrive and SkinFileName, which come from
// context. Then: the window is clamped into the work area (ClampNormalWindow); a
// TLPanelWidth of 0 takes the width rule and FSTLPanelWidth defaults to it; equaliser
// positions are held within -8..8; the cache size is raised to MinCacheSize; delimiters
// are unwrapped; the lock-down strings are padded (PadDisableHide).
// The window then: applies the lock-down strings (ApplyDisableHide), sizes the track-list
// panel, sets the master equaliser sliders, the marquees' case marks, the level gauges and
// the spectrum kind, fills the visual slots from Accessories (a name that is no component
// leaves the slot's built-in visual), and sets full-screen or normal size.
void LoadMainSettingsPhase1(const IniFile& ini, const MainSettingsContext& context, MainSettings& settings);

// Phase 2, once the settings window exists: reads [Volume] PreAmpVolume, DisableMVSetup
// and DisableFadeOut, [CrossFade] and [Plugin], each defaulting to the value settings
// holds (the control's design value). LoadVIS and LoadDSP are true only when stored true
// and settings.Program.ShutDownOk is true, so after an unclean run the next save stores
// false. The settings window then sets its controls from these values and from
// Normalize.ScanIntervalPos.
void LoadMainSettingsPhase2(const IniFile& ini, MainSettings& settings);

// Power-down: writes every key of every section but [Program], section by section in the
// file's save order; the equaliser relative to the mean of its positions
// (EqualizerToStored), CacheSize as a 64-bit decimal, the delimiters wrapped in "d...b".
// [Accessories] is erased and only its non-empty slots written.
// Before the call the window puts its live state into settings: Buttons.ViewButtonPos (the
// view on the first view button), Buttons.TurnFilterOn (the filter is on now), the
// equaliser positions, the case marks, gauges, spectrum kind, FloatVIS, the visual slots
// (the name of each slot's first control), and every value the settings window holds.
// The window saves the colour scheme before and the category, history and genre lists
// after. All of it is one write of the file. Throws FileError when the file cannot be
// written; it is then unchanged.
void SaveMainSettings(IniFile& ini, const MainSettings& settings);

// Clamps the normal-size window into the work area, 64-bit safe: a width wider than the
// area (or below 1) becomes the area's width at its left edge; the window is then moved
// in from the left and right edges and from the top; when it still reaches below the
// area's bottom (or its height is below 1), it takes the area's height at its top.
// An empty work area leaves the window as it is.
void ClampNormalWindow(MainSettings::MainFormKeys& window, const QRect& work_area);

// The track-list panel width that a TLPanelWidth of 0 takes, by the normal width:
// below 800 275, up to 1023 328, up to 9999 420, wider 0.
int DefaultTrackListPanelWidth(int normal_width);

// Stored forms of the master equaliser: each position less the mean of the ten (their sum
// divided by 10, cut toward zero), held within -8..8.
std::array<int, 10> EqualizerToStored(const std::array<int, 10>& positions);

// A delimiter is stored between "d" and "b", so that blanks survive the file's trimming.
// Unwrap: a value of at least 2 characters that begins with "d" and ends with "b" loses
// them; any other value is used as read.
QString WrapDelimiter(const QString& delimiter);
QString UnwrapDelimiter(const QString& stored);

// Brings the lock-down strings to LockDownLength: when Disabled has another length, both
// are padded with "0" (or cut) and the help and mute buttons are hidden (Hidden characters
// 2 and 3 "1"); a Hidden of another length beside a Disabled of the right one is padded
// with "0" or cut.
void PadDisableHide(QString& disabled, QString& hidden);
