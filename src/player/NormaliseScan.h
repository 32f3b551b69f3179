#pragma once
// The normalisation scan: decodes the library's tracks one after another on a chain of its
// own without a sound device (the source MP3Dec driven by Trg2 on the driver's thread),
// finds each track's peak sample and stores from it the track's volume preset (field 26)
// and its scan state (field 30). The driver's thread touches only the peak and the
// interval (atomics); the end of each file comes back to the user-interface thread as a
// queued call, where the result is stored and the next file started. Everything else:
// user-interface thread only.
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/ChainDriver.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <span>

class LibraryDatabase;
class MainSettings;

// What the scan asks of the run.
class NormaliseHost {
public:
    virtual ~NormaliseHost() = default;
    // The player's output plays (started and not paused): the scan then leaves it room.
    virtual bool PlayerPlaying() const = 0;
    // Shows the information panel (three lines of track text, the files and the time
    // left) in front, and hides it again 8 seconds later.
    virtual void ShowNormInfo(const QString& track, int files, const QString& time) = 0;
    virtual void HideNormInfo() = 0;
};

// The volume preset a file of this peak gets: 32767 / peak as a power factor x 16384,
// at most 65536 (also for a silent file).
int NormVolumeForPeak(int peak);

class NormaliseScan : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferBytes = 65536;
    static constexpr int kPanelSeconds = 8;

    // db, settings and host must outlive the scan.
    NormaliseScan(LibraryDatabase& db, const MainSettings& settings, NormaliseHost& host);
    ~NormaliseScan() override;

    // Starts the scan (continuing false: the "Scan Files" button; nothing while one runs)
    // or goes on with the next file (true).
    void GetNormaliseSettings(bool continuing);
    // Clears finished states and picks the next file (NormScanKey, empty when none).
    struct Counts {
        int to_scan = 0;
        int online = 0;
    };
    Counts CountFilesToNormalise();

    // "Cancel": the scan ends when the current file is done.
    void NormInfoCancelTBtnClick();
    // A click elsewhere on the panel hides it.
    void NormInfoPnlClick();
    // Power-down: the driver is stopped at once; the file in work keeps no result.
    void StopNormScan();

    // The scan's pause after each buffer while the player plays, in ms.
    int ScanInterval() const;

    bool NormScanRunning = false;
    bool NormScanContinue = false;
    QString NormScanKey;
    int NormPeak() const { return peak_.load(std::memory_order_relaxed); }
    // True while a result is being stored (a database sort waits a step).
    bool Storing() const { return storing_; }

private:
    enum class FileStart { Started, Skipped, Stopped };
    FileStart ScanNextNormaliseFile(const Counts& counts);
    void Trg2BufferReady(std::span<const int16_t> samples);
    void Trg2Stop(bool input_ended);
    void MarkDone(int row);

    LibraryDatabase& db_;
    const MainSettings& settings_;
    NormaliseHost& host_;
    AudioFileSource mp3_dec_;
    ChainDriver trg2_;
    QTimer player_watch_;
    std::atomic<int> peak_{0};
    std::atomic<bool> player_playing_{false};
    std::atomic<int> scan_interval_{0};
    bool driver_error_ = false;
    bool stopping_ = false;
    bool storing_ = false;
};
