#pragma once
// The widget-free rules of copying a CD track: the final file's name from the title
// sources, the silence at the work file's ends and the normalising rewrite of the work
// file (16-bit stereo PCM at 44100 Hz).
#include "library/TitleSources.h"

#include <QString>

#include <cstdint>
#include <functional>

inline constexpr char WorkWaveName[] = "Temp.wav";
// Work files are scanned and rewritten in blocks of this many bytes.
inline constexpr int TrackCopyBlockBytes = 4096;
// A frame is silent when both samples are at most this far from 0.
inline constexpr int SilenceThreshold = 5;
inline constexpr int FullScalePeak = 32768;

struct TrackNameParts {
    QString album_artist;  // the artist field, trimmed
    QString track_artist;  // the row's, trimmed
    QString album;         // the album field, trimmed
    QString numbered_title;  // the row's two-digit number, a blank and its title
};

// Name positions 4 to 6 filled in the order album artist, track artist, album, title (a
// later value replacing an earlier one at the same position), joined by the delimiters;
// "artist -- album -- title" when that leaves the name empty. No extension.
QString MakeTrackFileName(const TrackNameParts& parts, const TitleSources& sources);

// Byte offsets into a work file's audio data.
struct SoundRange {
    int64_t start = 0;
    int64_t end = 0;
};

// The first frame that is not silent, and the end of the last one plus 250 bytes (at most
// the data size). All silent: start is the data size. Throws AudioError when the file is
// not a readable 16-bit stereo PCM file.
SoundRange FindSoundRange(const QString& work_file);

// The gain that brings peak to percent of full scale; 1 (no change) for a peak of 0.
double NormalizeGain(int percent, int peak);
// A sample times the gain, rounded to the nearest (halves to even) and clamped.
int16_t ScaleSample(int16_t sample, double gain);

struct NormalizeOptions {
    bool trim = false;
    bool normalize = false;
    int percent = 98;
};

struct NormalizeOutcome {
    bool rewritten = false;
    // The peak the record takes: full scale after a gain, else the peak found while
    // extracting (a trimmed-only file keeps its level).
    int peak = 0;
    QString message;  // an "Incomplete byte count ..." note, or empty
};

// Scans the range for its peak (normalize), then rewrites the work file through a
// temporary file when trimming or when a gain applies; progress gets 0 ... 100 after each
// block. range.end -1 means the data's end. Throws AudioError when the file cannot be
// read or written; the work file is then unchanged.
NormalizeOutcome NormalizeWorkFile(const QString& work_file, SoundRange range, int extraction_peak,
                                   const NormalizeOptions& options, const std::function<void(int)>& progress);
