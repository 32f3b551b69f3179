/*
 * Scans the library for track peaks, one file at a time, and stores a volume preset for each.
 * GetNormaliseSettings picks a file through CountFilesToNormalise and starts it with
 * ScanNextNormaliseFile; the driver then feeds buffers to Trg2BufferReady, and its end arrives in
 * Trg2Stop, which stores the result and asks for the next file. NormScanKey names the file in work
 * throughout. NormScanContinue is the wish to go on after it, while NormScanRunning says that a
 * scan is under way.
 */
#include "player/NormaliseScan.h"

#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "platform/FileAvailable.h"
#include "platform/ShellLink.h"
#include "platform/audio/AudioError.h"
#include "player/MainSettings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Tracks with a stored volume preset above this count as scanned.
constexpr int kPresetDone = 1200;
constexpr int kMessageSeconds = 5;
// How often the scan looks whether the player plays, in ms.
constexpr int kPlayerWatchMs = 100;

// An empty or unreadable number counts as 0.
qint64 IntField(const QString& line, int n) { return ParseIntField(FieldView(line, n)).value_or(0); }

}  // namespace

// Full scale, 32767, gives 16384; a peak of 16384 gives 32767; a peak of 8191 would give about
// 65542 and is held at 65536. Even the lowest result lies well above kPresetDone, so a stored
// preset by itself marks the track as scanned.
int NormVolumeForPeak(int peak) {
    if (peak <= 0)
        return 65536;
    return int(std::nearbyint(std::min(65536.0, 32767.0 / peak * 16384.0)));
}

NormaliseScan::NormaliseScan(LibraryDatabase& db, const MainSettings& settings, NormaliseHost& host)
    : db_(db), settings_(settings), host_(host) {
    trg2_.setObjectName(QStringLiteral("Trg2"));
    trg2_.SetBufferSize(kBufferBytes);
    trg2_.SetInput(&mp3_dec_);
    // Called on the driver's thread, unlike the two signal handlers below, which run on this
    // object's thread.
    trg2_.SetBufferCallback([this](std::span<const int16_t> samples) { Trg2BufferReady(samples); });
    connect(&trg2_, &ChainDriver::Error, this, [this](const QString& text) {
        driver_error_ = true;
        WriteEventLog("Unable to scan file : " + text);
    });
    connect(&trg2_, &ChainDriver::Stopped, this, [this](bool input_ended) { Trg2Stop(input_ended); });
    player_watch_.setInterval(kPlayerWatchMs);
    // The driver's thread must not ask the host itself, so this timer copies the player's state
    // into an atomic for it.
    connect(&player_watch_, &QTimer::timeout, this,
            [this] { player_playing_.store(host_.PlayerPlaying(), std::memory_order_relaxed); });
    db_.SetBeforeSortHook([this] {
        if (storing_)
            QCoreApplication::processEvents();
    });
}

// Both callbacks hold this object. The database outlives the scan, and a later sort would
// otherwise call into a destroyed object.
NormaliseScan::~NormaliseScan() {
    db_.SetBeforeSortHook({});
    trg2_.SetBufferCallback({});
}

// The setting runs the other way round: position 0 gives 100 ms, 30 gives 70 ms, 100 gives no
// pause.
int NormaliseScan::ScanInterval() const { return 100 - std::clamp(settings_.Normalize.ScanIntervalPos, 0, 100); }

void NormaliseScan::GetNormaliseSettings(bool continuing) {
    // Set before the running test, so that starting again during a cancelled scan's last file
    // takes the cancel back.
    NormScanContinue = true;
    if (!continuing && NormScanRunning)
        return;
    NormScanRunning = true;
    // Files that cannot be scanned are passed over here, not by recursion.
    while (true) {
        // Counted afresh in each pass: a file passed over was marked done, so the next pass finds
        // a different one.
        const Counts counts = CountFilesToNormalise();
        if (NormScanRunning && counts.online == 0)
            ShowTempMessage(QStringLiteral("There are no files requiring to be scanned for normalization settings."),
                            kMessageSeconds, 0, MsgAlign::Centre, InfoMsg);
        if (NormScanKey.isEmpty()) {
            NormScanRunning = false;
            return;
        }
        if (ScanNextNormaliseFile(counts) != FileStart::Skipped)
            return;
    }
}

// State 2 means done, and anything above it is set back to 0. A track with state 3 and preset 1500
// thus goes to 0 and then, because of its preset, to 2. The key is that of the first open track in
// record order whose file is available; once it is found, no more files are looked up.
NormaliseScan::Counts NormaliseScan::CountFilesToNormalise() {
    Counts counts;
    if (!db_.State().DatabaseOpen)
        return counts;
    NormScanKey.clear();
    LibraryRecords& records = db_.Records();
    for (int row = 0; row < records.Count(); ++row) {
        qint64 state = IntField(records.At(row), Field::NtStat);
        if (state > 2) {
            db_.SetRecordField(row, QStringLiteral("0"), Field::NtStat);
            state = 0;
        }
        if (IntField(records.At(row), Field::Volume) > kPresetDone && state != 2) {
            db_.SetRecordField(row, QStringLiteral("2"), Field::NtStat);
            state = 2;
        }
        if (state == 2)
            continue;
        const QString& line = records.At(row);
        if (NormScanKey.isEmpty() && FileAvailable(GetField(line, Field::FileName)))
            NormScanKey = GetField(line, Field::DbKey);
        ++counts.to_scan;
        if (GetField(line, Field::Online) == QLatin1String("1"))
            ++counts.online;
    }
    return counts;
}

void NormaliseScan::MarkDone(int row) { db_.SetRecordField(row, QStringLiteral("2"), Field::NtStat); }

NormaliseScan::FileStart NormaliseScan::ScanNextNormaliseFile(const Counts& counts) {
    const int row = db_.FindRecordByKey(NormScanKey);
    if (row < 0) {
        WriteEventLog("Invalid key found while scanning files : \"" + NormScanKey + "\"");
        NormScanContinue = false;
        NormScanRunning = false;
        return FileStart::Stopped;
    }
    // A copy, because the fields are overwritten next while the old state is still needed.
    const QString line = db_.Records().At(row);
    db_.SetRecordField(row, QString(), Field::Volume);
    // The state rises before decoding, so a file whose scan is broken off twice, going 0 to 1 to
    // 2, is not tried a third time.
    db_.SetRecordField(row, QString::number(std::min<qint64>(2, IntField(line, Field::NtStat) + 1)), Field::NtStat);
    const QString path = GetField(line, Field::FileName);
    // A passed-over file never reaches Trg2Stop, so a cancel has to be honoured here.
    const auto go_on = [this] {
        if (NormScanContinue)
            return FileStart::Skipped;
        NormScanRunning = false;
        return FileStart::Stopped;
    };
    if (IsShortcutFile(path)) {
        MarkDone(row);
        return go_on();
    }
    WriteEventLog("Scanning file : " + path);
    const bool playing = host_.PlayerPlaying();
    const int interval = playing ? ScanInterval() : 0;
    const QString number = GetField(line, Field::TrackNo);
    const QString track = GetField(line, Field::AlbumArtist) + "\r" + GetField(line, Field::Album) + "\r" + number
                          + (number.isEmpty() ? QString() : QStringLiteral(" ")) + GetField(line, Field::Track);
    // The estimate is 30 seconds plus the pause value for each online file, and 60 on top: 10
    // files at interval 70 give 10 * 100 + 60 = 1060 seconds.
    host_.ShowNormInfo(track, counts.online, SecsToTimeStr(qint64(counts.online) * (interval + 30) + 60, 5));

    peak_.store(0, std::memory_order_relaxed);
    try {
        mp3_dec_.Open(path);
    } catch (const AudioError& error) {
        // Not decodable: marked, so no later scan tries it again.
        WriteEventLog("Unable to scan file : " + path + " : " + QString::fromLocal8Bit(error.what()));
        MarkDone(row);
        return go_on();
    }
    // The driver's thread reads these values from its first buffer on, so they are set before
    // Start.
    scan_interval_.store(ScanInterval(), std::memory_order_relaxed);
    player_playing_.store(playing, std::memory_order_relaxed);
    trg2_.SetInterval(ScanInterval());
    driver_error_ = false;
    stopping_ = false;
    player_watch_.start();
    trg2_.Start();
    return FileStart::Started;
}

void NormaliseScan::Trg2BufferReady(std::span<const int16_t> samples) {
    int peak = peak_.load(std::memory_order_relaxed);
    // Widened to int first, as -32768 has no positive counterpart in 16 bits.
    for (const int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    peak_.store(peak, std::memory_order_relaxed);
    // Set again with every buffer, so the scan slows down or speeds up soon after the player
    // starts or stops.
    trg2_.SetInterval(player_playing_.load(std::memory_order_relaxed)
                          ? scan_interval_.load(std::memory_order_relaxed)
                          : 0);
}

void NormaliseScan::Trg2Stop(bool input_ended) {
    player_watch_.stop();
    mp3_dec_.Close();
    if (stopping_) {
        // Stopped at power-down: the file keeps no result.
        stopping_ = false;
        return;
    }
    // Looked up again by key, since the row may have changed while the file was decoded.
    const int row = db_.FindRecordByKey(NormScanKey);
    if (row >= 0) {
        storing_ = true;
        // After an error or an early end the peak covers only part of the file, so the preset
        // stays empty; the track is marked done all the same.
        if (input_ended && !driver_error_)
            db_.SetRecordField(row, QString::number(NormVolumeForPeak(NormPeak())), Field::Volume);
        MarkDone(row);
        storing_ = false;
    }
    // The next file starts from this queued call, so the call stack does not grow with the number
    // of files.
    if (NormScanContinue)
        GetNormaliseSettings(true);
    else
        NormScanRunning = false;
}

// Only the wish to go on is withdrawn; the file in work still gets its result.
void NormaliseScan::NormInfoCancelTBtnClick() {
    NormScanContinue = false;
    ShowTempMessage(QStringLiteral("Scanning will terminate after current file scan completes"), kMessageSeconds, 0,
                    MsgAlign::Centre, InfoMsg);
}

void NormaliseScan::NormInfoPnlClick() { host_.HideNormInfo(); }

// Has no effect on a scan that is not running, so no stop notice is then left to be ignored.
void NormaliseScan::StopNormScan() {
    NormScanContinue = false;
    if (!NormScanRunning)
        return;
    NormScanRunning = false;
    // While the scan runs a file is in work and its driver's end is still to come,
    // queued even when the driver ended just now: that end stores nothing.
    stopping_ = true;
    trg2_.Stop();
    player_watch_.stop();
    mp3_dec_.Close();
}
