#pragma once
// The "Skins" page the settings window holds: "Make Component Files" (with
// "Overwrite existing files in ...\Velorand\Bitmaps folder"), "Compile Skin" with its
// status line, "Save Skin", "Load Skin" and the box that loads the skin at every start.
// The work is the run's (WindowSkins); the page asks for the files. UI thread only.
#include <QWidget>

class MainSettings;
class QCheckBox;
class QLabel;
class WindowSkins;

class SkinsPage : public QWidget {
    Q_OBJECT
public:
    // skins and settings must outlive the page.
    SkinsPage(WindowSkins& skins, MainSettings& settings, QWidget* parent = nullptr);
    ~SkinsPage() override;

    void MakeComponentsBtnClick();
    void CompileSkinBtnClick();
    QCheckBox* LoadSkinCB() const { return load_skin_cb_; }
    QCheckBox* OverwriteBitmaps() const { return overwrite_; }
    QLabel* LoadStatus() const { return load_status_; }

protected:
    // SkinsTSShow: the box shows LoadSkins.
    void showEvent(QShowEvent* event) override;

private:
    WindowSkins& skins_;
    MainSettings& settings_;
    QCheckBox* load_skin_cb_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QLabel* load_status_ = nullptr;
};
