#pragma once
// The settings window in the running program: makes TSettingsForm once, after the main
// window, shows it from the settings button and the key map, and gives its pages their
// actions on the settings model, the player, the cache and the mixer. User-interface
// thread only.
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainSettings;
class MessageDialog;
class ProgramRun;
class TMainForm;
class TSettingsForm;
class TrackSettingsRun;
class WindowPlayer;
class WindowSkins;

class WindowSettings {
public:
    // run holds its window, player, key map, track settings and skins already; run and
    // dialog must outlive it.
    WindowSettings(ProgramRun& run, MessageDialog& dialog);
    ~WindowSettings();
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;

    TSettingsForm& Form() { return *form_; }
    // The main window's settings button and Ctrl+Alt+Shift+Z.
    void SettingsBtnClick();
    // The second phase was read: the controls show it.
    void ApplyPhase2Settings();
    // The colour chosen for a swatch through ColorPick, starting from its colour
    // (0x00BBGGRR); none when the user cancels. The run asks with the colour dialog.
    std::function<std::optional<int>(int colour)> AskColour;

private:
    void ShowPage(int page);
    void PageDefaults(int page);
    void CloseColours();
    // The colour page's controls.
    void BuildColourRows();
    void SelectSwatch(int row);
    void ColorPickClick();
    void PlayerTextSizeChange();
    void ColourSaveClick();
    void ColourResetClick();
    void ColourOriginalClick();
    void FillSoundLists();
    void ShowCacheDrive(const QString& mount_point);
    void CachingBoxChanged();
    void ShowOfflineDrives();

    void SoundDevicesChange(int index);
    void SoundMixersChange(int index);

    ProgramRun& run_;
    TMainForm& window_;
    WindowPlayer& player_;
    TrackSettingsRun& track_settings_;
    WindowSkins& skins_;
    MainSettings& settings_;
    MessageDialog& dialog_;
    std::unique_ptr<TSettingsForm> form_;
    QStringList offline_drives_;  // the mount points DriveListBox lists
    bool showing_ = false;        // the controls are being set from the settings
    int saved_list_text_ = 0, saved_list_icon_ = 0, saved_player_text_ = 0;
};
