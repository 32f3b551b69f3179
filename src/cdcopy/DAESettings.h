#pragma once
// The CD copy window's settings: section [DAE_CDReader] of the main settings file, read when
// the window is made and written when it hides. Keys and defaults as the file keeps them.
#include <QString>

#include <vector>

class IniFile;

inline constexpr char DAESection[] = "DAE_CDReader";
// The read modes, as "Read Mode" lists them.
enum class DAECopyMode { Normal = 0, Burst = 1, SectorSync = 2 };

struct DAESettings {
    int DeviceID = 0;
    int BlockCount = 10;
    bool IgnoreSpeed = true;
    bool UseCDText = false;
    QString TargetLocation;
    int CopyMode = 0;
    int BitRate = 2;
    int CbrAbrVbr = 8;
    bool Pause = false;
    bool HideLAME = false;
    bool EjectCD = false;
    int Quality = 5;
    int Preset = 0;
    bool UsePreset = false;
    bool EnableMP3 = true;
    int Mode = 2;
    // DeviceType<n>: the drive-type index of drive n.
    std::vector<int> DeviceTypes;

    // drive_count: how many DeviceType<n> keys are read.
    static DAESettings Read(const IniFile& ini, int drive_count);
    // Throws FileError when the file cannot be written (then unchanged).
    void Write(IniFile& ini) const;
};

// The 25 drive-type names, index 0 "AutoDetect".
const std::vector<QString>& CdDriveTypeNames();
