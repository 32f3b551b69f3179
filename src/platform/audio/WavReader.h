#pragma once
// Reader of RIFF WAVE files (the public RIFF/WAVE layout: a "RIFF" header with the form
// type "WAVE", then chunks of a four-character id, a 32-bit little-endian length and the
// body padded to an even length). Every length is checked against the file.
#include <QFile>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

struct WavFormat {
    int format_tag = 0; // 1 integer PCM, 3 IEEE float (the extensible tag resolved)
    int channels = 0;
    int sample_rate = 0;
    int bits_per_sample = 0;
    int block_align = 0; // bytes of one frame
};

// Where a parsed file keeps its samples.
struct WavLayout {
    WavFormat format;
    int64_t data_offset = 0; // bytes from the file's start
    int64_t data_bytes = 0;  // whole frames only
};

class WavReader {
public:
    static constexpr int kPcm = 1;
    static constexpr int kFloat = 3;

    // Parses the header of a whole file image from its start. Throws AudioError naming the
    // fault (too short, not RIFF/WAVE, a chunk running past the end, no or bad "fmt ",
    // no "data", an encoding other than 8/16/24/32-bit PCM or 32-bit float, 1 or 2 channels).
    static WavLayout Parse(QIODevice& device);

    // Opens a file for reading. Throws AudioError (with the file name) on failure; the
    // reader is then closed.
    void Open(const QString& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return file_.isOpen(); }

    const WavFormat& Format() const noexcept { return layout_.format; }
    bool IsPcm() const noexcept { return layout_.format.format_tag == kPcm; }
    int64_t FrameCount() const noexcept;
    int64_t Position() const noexcept { return position_; }

    // Moves to a frame (clipped to the file's frames). Throws AudioError on a read error.
    void Seek(int64_t frame);
    // Reads up to out.size() / 2 frames as stereo float (mono is doubled); returns the
    // frames read, fewer only at the end. Throws AudioError on a read error.
    size_t ReadFrames(std::span<float> out);

private:
    QFile file_;
    WavLayout layout_;
    int64_t position_ = 0;
    std::vector<unsigned char> raw_;
};
