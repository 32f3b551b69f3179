#pragma once
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

// Writes a RIFF WAVE file of 16-bit stereo PCM at 44100 Hz. The file is written beside
// its target under a temporary name and takes its name only on Close(), so a failed or
// abandoned file never replaces anything. Thread-safe: a driver thread may write while
// the user-interface thread closes.
class WaveFileWriter {
public:
    WaveFileWriter();
    ~WaveFileWriter(); // an open file is dropped, not committed

    // The target path; the file need not exist. Takes effect at the next Open().
    void SetFileName(const QString& path);
    QString FileName() const;

    // Starts a new file. Throws AudioError when it cannot be created or its name is a
    // symbolic link (never written through).
    void Open();
    bool IsOpen() const;
    // Appends interleaved stereo samples (an even count). Throws AudioError on a write
    // error; the file is then dropped.
    void Write(std::span<const int16_t> samples);
    void Write(std::span<const float> samples);
    // Completes the header and commits the file under its name. Nothing when not open.
    // Throws AudioError when the file cannot be completed (it is then dropped).
    void Close();
    int64_t FramesWritten() const;

private:
    void WriteHeader(uint32_t data_bytes); // with mutex_ held
    void Drop() noexcept;                  // with mutex_ held

    mutable std::mutex mutex_;
    QString file_name_;
    std::unique_ptr<QSaveFile> file_;
    int64_t data_bytes_ = 0;
};
