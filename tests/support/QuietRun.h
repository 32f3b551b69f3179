#pragma once
// A run around a player under test that asks for nothing: no power-down, no view loads,
// no other windows. It counts the fatal stops and the database saves it is asked for.
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"

class QuietRun : public PlayerRun {
public:
    int fatal_stops = 0;
    int database_saves = 0;

    bool PowerDownRequested() const override { return false; }
    void CloseProgram() override {}
    void PowerBtnClick() override {}
    void RemotePowerBtnClick() override {}
    void StopMarkerFound() override {}
    void LoadView() override {}
    void SaveDatabase() override { ++database_saves; }
    void SelectWaveOutDev() override {
        if (player) player->SelectWaveOutDev();
    }
    bool EditorShowing() const override { return false; }
    bool ViewEditMode() const override { return false; }
    void AlbumHighlightTick() override {
        if (window) window->HighlightTick();
    }
    ActivitySnapshot Activity() const override { return {}; }
    bool ApplicationActive() const override { return true; }
    void BringToFront() override {}
    void FatalStop() override { ++fatal_stops; }
    void SettleTrackEdits() override {}

    void Attach(TMainForm& form, WindowPlayer& played) {
        window = &form;
        player = &played;
    }
    // The player and window it stands around, when the test has them.
    WindowPlayer* player = nullptr;
    TMainForm* window = nullptr;
};
