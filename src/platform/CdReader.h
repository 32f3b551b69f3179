#pragma once
// The CD reader: one CD drive (or a BIN/CUE disc image, which opens like a drive) with its
// readiness and tray, the table of contents, CD-Text, read speeds, eject and load, and the
// digital audio extraction with error correction (CdAudioExtractor). Handles are move-only;
// one thread at a time may use a reader. Failures of the drive are answers (false, empty),
// never crashes; only opening throws.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

inline constexpr int CdFramesPerSecond = 75;
// Bytes of one audio frame (sector): 588 stereo samples of 16 bits.
inline constexpr int CdFrameBytes = 2352;
// The pre-gap before the first track: absolute disc addresses start 150 frames before it.
inline constexpr int CdLeadInFrames = 150;

class CdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CdTrack {
    int number = 0;
    int start = 0;   // absolute disc address in frames (the first track usually at 150)
    int length = 0;  // frames
    bool audio = true;
    bool operator==(const CdTrack&) const = default;
};

struct CdToc {
    std::vector<CdTrack> tracks;
    int lead_out = 0;  // absolute disc address in frames
    // Each track's start in absolute frames, in track order: with lead_out, what a disc
    // lookup by table of contents asks for.
    std::vector<int> TrackOffsets() const;
    bool operator==(const CdToc&) const = default;
};

struct CdText {
    QString title;      // the disc's
    QString performer;  // the disc's
    QStringList track_titles;      // one per track of the table, empty where none
    QStringList track_performers;  // likewise
};

enum class CdDriveStatus { Ready, NoDisc, DoorOpen };

// One entry of a drive's speed list: the text shown and the value the reader takes.
struct CdSpeed {
    QString text;
    int value = 0;  // kilobytes a second; DefaultCdSpeed lets the drive choose
    bool operator==(const CdSpeed&) const = default;
};
inline constexpr int DefaultCdSpeed = 65535;

// The CD drives of the system, as device paths.
QStringList SystemCdDrives();

class CdReader {
public:
    // Opens a drive's device, or a disc image when device names a ".cue" file. Throws
    // CdError when neither opens.
    explicit CdReader(const QString& device);
    ~CdReader();
    CdReader(CdReader&&) noexcept;
    CdReader& operator=(CdReader&&) noexcept;

    const QString& Device() const { return device_; }
    bool IsImage() const { return image_; }
    // The drive's vendor and model; an image's file name.
    QString DriveName() const;

    CdDriveStatus Status() const;
    // The table of contents read from the disc now (a drive's is read again each call);
    // none when the disc has none or cannot be read.
    std::optional<CdToc> ReadToc();
    // None when the disc holds no CD-Text.
    std::optional<CdText> ReadCdText() const;

    // kilobytes a second (DefaultCdSpeed: the drive's fastest); false when refused.
    bool SetSpeed(int kilobytes_per_second);
    // The speed list: "Default" first; with check_speeds also each speed from 1x up that the
    // drive then reports faster than any before, as "%2d.00 X" of the reported kB/s / 176.
    std::vector<CdSpeed> DetectSpeeds(bool check_speeds);

    // False when the drive refused (an image has no tray).
    bool Eject();
    bool LoadTray();

private:
    friend class CdAudioExtractor;
    struct Handle;
    void Reopen();
    std::optional<int> ReportedReadSpeed() const;

    QString device_;
    bool image_ = false;
    std::unique_ptr<Handle> handle_;
};

// The error-correcting audio extraction from an open reader (which must outlive it).
class CdAudioExtractor {
public:
    // Normal: full correction; Burst: plain reads; SectorSync: overlapped reads only.
    enum class Mode { Normal = 0, Burst = 1, SectorSync = 2 };

    // Throws CdError when the disc cannot be read for audio.
    CdAudioExtractor(CdReader& reader, Mode mode);
    ~CdAudioExtractor();
    CdAudioExtractor(CdAudioExtractor&&) noexcept;
    CdAudioExtractor& operator=(CdAudioExtractor&&) noexcept;

    // frame: absolute disc address (as in CdTrack::start).
    void Seek(int frame);
    // The next frame: 1176 interleaved 16-bit samples in host order, valid until the next
    // call; empty when the frame cannot be read.
    std::span<const int16_t> ReadFrame();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};
