#pragma once
// The main window's looks in the running program: the colour scheme (LoadColors,
// SaveColors, PropogateColors), the lock-down strings (ApplyDisableHide and the lock
// flags) and the skins (LoadSkin, SaveSkin, the component text, the editable skin set in
// "BitMaps", Compile Skin, AutoSizePanels, the next-skin button). A member of the run's
// owner. User-interface thread only.
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "mainwindow/skin/ColourEditor.h"
#include "mainwindow/skin/ColourScheme.h"
#include "mainwindow/skin/LockDown.h"
#include "mainwindow/skin/SkinFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IniFile;
class MainSettings;
class TMainForm;
class TrackSettingsRun;
class WindowPlayer;
class QWidget;

class WindowSkins : private LockDownTarget {
public:
    // main_ini: the open main settings file (null before the first phase opens it).
    WindowSkins(TMainForm& window, WindowPlayer& player, TrackSettingsRun& track_settings, MainSettings& settings,
                std::function<IniFile*()> main_ini);
    ~WindowSkins() override;
    WindowSkins(const WindowSkins&) = delete;
    WindowSkins& operator=(const WindowSkins&) = delete;

    // --- Colours ---
    // The window's colours at full brightness.
    const ColourScheme& Colours() const { return colours_; }
    // 'O' "OrigColors.ini", 'T' "Temp.ini" (both in the user folder), any other the main
    // settings file. SaveColors does nothing while the colours are dimmed; a file that
    // cannot be written is logged.
    void SaveColors(char which);
    void LoadColors(char which);
    void PropogateColors();
    // The start, after phase 1: the stored scheme when LoadSkins is set or no skin was
    // ever loaded, then PropogateColors.
    void StartColours();
    // A scheme given as its section's "key=value" lines, applied at once through "Temp.ini".
    void ApplyColourLines(const QStringList& lines);

    // The colour editor ("Colors && Text Size"): built once from the user's scheme, which
    // is saved first; a chosen colour applies at once; "Save" stores the scheme and the
    // list sizes; "Reset" goes back to the stored scheme, "Original" to "OrigColors.ini".
    ColourEditor& ColourEditorRows() { return editor_; }
    void BuildColourEditor();
    // True when the colour differs from the selected swatch's (which then takes it).
    bool ChooseColour(TColor colour);
    void SaveColourEditor(int list_text_size, int list_icon_size);
    void ResetColourEditor();
    void OriginalColourEditor();

    // --- Lock-down ---
    // ApplyDisableHide on the settings' strings.
    void ApplyDisableHide();
    // The nine lock flags now in force.
    const LockDownFlags& Locks() const { return locks_; }
    // The "Enable / Disable" page's logic on the settings' strings.
    LockDownPage& DisableHidePage() { return page_; }

    // --- Skins ---
    // The start: with LoadSkins set and a skin other than "V4 Silver~1024.skn", the skin is
    // loaded between "Loading skin <path>" and "Skin loaded" in the event log.
    void StartSkin();
    // LoadSkin: nothing for a missing file. A bad file leaves the running skin, says what
    // is wrong (temporary message and event log) and returns false.
    bool LoadSkin(const QString& path);
    // SaveSkin: the running skin as a skin file; false, logged and shown, when it cannot
    // be written.
    bool SaveSkin(const QString& path, const QString& description);
    QStringList MakeComponentList();
    // Applies a component text; throws SkinFileError before changing anything when a
    // line the window takes is bad.
    void LoadComponents(const QStringList& lines);
    void AutoSizePanels();
    // "Make Component Files": "BitMaps" in the program folder with "Bitmaps.bml", the
    // bitmap files (all when overwrite, else the missing ones) and, when overwrite,
    // "Components.txt". False, logged, when something cannot be written.
    bool MakeComponentFiles(bool overwrite);
    // "Compile Skin": the skin set of "BitMaps" into the running skin.
    void CompileSkin();
    // What LoadStatus shows during "Compile Skin".
    QString LoadStatus() const { return load_status_; }
    // NextSkinBtn (and Ctrl+S): the maintenance panel stays open, the next skin loads;
    // without a next skin named, the skin dialog opens instead.
    void NextSkinBtnClick();

    // The "Skins" page's buttons. "Save Skin" and "Load Skin" ask for a file in the
    // folder "Skins" (or where the last one was) through AskSkinPath, and do nothing while
    // file-open dialogs are locked. A skin saved as ".../V4 Gold~1024.skn" is described
    // as "V4 Gold~1024".
    std::function<QString(bool save, const QString& folder, const QString& file_name)> AskSkinPath;
    void SaveSkinBtnClick();
    void LoadSkinBtnClick();
    void LoadSkinCBClick(bool load_skins);

    QString BitmapSet;
    TMMBitmapList& TempBmpList() { return temp_bmp_list_; }
    QString BitmapsFolder() const;

private:
    // LockDownTarget
    void SetControlEnabled(const QString& name, bool enabled) override;
    void SetControlVisible(const QString& name, bool visible) override;
    void SetLockFlags(const LockDownFlags& flags) override;
    void ClearActiveControl() override;

    QString FilePathOf(char which) const;
    // The skin file the user picks; empty when none, or while file dialogs are locked.
    QString AskForSkin(bool save) const;
    QStringList SectionLines(char which) const;
    // The lead controls of every colour (LoadColors), their followers (PropogateColors).
    void ShowLeadColours();
    void ShowFollowerColours();
    void ShowColourUser(bool dim);
    QWidget* Named(const QString& name) const;
    // The window's own widgets of that name, in the order a search of the window finds
    // them. Within a NamePass one walk of the window answers every name.
    QList<QWidget*> Widgets(const QString& name) const;
    class NamePass;
    // A component text read and checked: the header lines and the component lines the
    // window takes, with their values.
    struct ComponentLines {
        std::vector<ComponentEntry> headers;
        struct Line {
            QWidget* widget;
            ComponentClass component_class;
            std::vector<int> values;
        };
        std::vector<Line> lines;
    };
    ComponentLines CheckComponents(const QStringList& lines) const;
    void ApplyComponents(const ComponentLines& components);
    void ApplySkinLayout();
    void RedrawLists();
    // LoadSkin's steps once the file has been read and checked.
    void ApplySkin(const QString& path, const SkinFileParts& parts, const ComponentLines& components,
                   TMMBitmapList* bitmaps);
    void SkinFailed(const QString& path, const QString& reason);

    TMainForm& window_;
    WindowPlayer& player_;
    TrackSettingsRun& track_settings_;
    MainSettings& settings_;
    std::function<IniFile*()> main_ini_;
    ColourScheme colours_;
    ColourEditor editor_;
    LockDownFlags locks_;
    LockDownPage page_;
    TMMBitmapList temp_bmp_list_;
    QString load_status_;
    QString dialog_folder_;
    QString dialog_file_name_;
    bool starting_ = false;
    // The widgets by name while a NamePass is open; null otherwise.
    mutable const QHash<QString, QList<QWidget*>>* names_ = nullptr;
};
