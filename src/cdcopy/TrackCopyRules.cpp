/*
 * Builds the name a copied track's file gets and reworks its extracted audio: one pass finds where
 * the sound begins and ends, another can cut the file to that range and raise its level. Both
 * audio passes read through WorkFile, which refuses anything but 16-bit stereo PCM and hands out
 * samples in small blocks. The ranges are byte offsets into the audio data, not into the file, so
 * a SoundRange from the first pass can go straight into the second. A rewrite reads the old data
 * while a WaveFileWriter set to the same file name takes the new.
 */
#include "cdcopy/TrackCopyRules.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WaveFileWriter.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Fields 4, 5 and 6 land in positions 0, 1 and 2, and other field numbers leave the value out.
// With the album artist at 4, the title at 5 and " - " as Delimiter1, the name is "Artist - 01
// Title".
QString MakeTrackFileName(const TrackNameParts& parts, const TitleSources& sources) {
    QString position[3];
    const std::pair<int, const QString*> order[] = {{sources.AlbumArtistField, &parts.album_artist},
                                                    {sources.TrackArtistField, &parts.track_artist},
                                                    {sources.AlbumTitleField, &parts.album},
                                                    {sources.TrackTitleField, &parts.numbered_title}};
    for (const auto& [field, value] : order)
        if (field >= 4 && field <= 6)
            position[field - 4] = *value;
    QString name = position[0];
    if (!position[1].isEmpty())
        name += sources.Delimiter1 + position[1];
    if (!position[2].isEmpty())
        name += sources.Delimiter2 + position[2];
    if (name.isEmpty())
        name = parts.album_artist + QStringLiteral(" -- ") + parts.album + QStringLiteral(" -- ") + parts.numbered_title;
    return name;
}

namespace {

// One frame is a left and a right sample of two bytes each.
constexpr int kFrameBytes = 4;

// Opening checks the format once, so the code below may treat the data as pairs of int16_t. The
// constructor throws AudioError instead of leaving a half-usable object.
struct WorkFile {
    QFile file;
    WavLayout layout;

    explicit WorkFile(const QString& path) : file(path) {
        if (!file.open(QIODevice::ReadOnly))
            throw AudioError("Cannot open \"" + path.toStdString() + "\": " + file.errorString().toStdString());
        layout = WavReader::Parse(file);
        if (layout.format.format_tag != WavReader::kPcm || layout.format.bits_per_sample != 16
            || layout.format.channels != 2)
            throw AudioError("\"" + path.toStdString() + "\" is not 16-bit stereo PCM");
    }
    // Reads bytes at an offset into the data; fewer at the data's end or on a short read.
    std::vector<int16_t> Read(int64_t offset, int64_t bytes) {
        // An offset past the data gives 0 bytes, and a larger request is cut to one block, so
        // callers must go on from what they got. With 10000 data bytes, a full block asked for at
        // 8192 yields 1808 bytes, or 904 samples.
        bytes = std::clamp<int64_t>(std::min(bytes, layout.data_bytes - offset), 0, TrackCopyBlockBytes);
        std::vector<int16_t> samples(static_cast<size_t>(bytes / 2));
        if (bytes == 0 || !file.seek(layout.data_offset + offset))
            return {};
        // The vector holds bytes / 2 samples, so an odd count is rounded down to keep the read
        // inside it.
        const qint64 got = file.read(reinterpret_cast<char*>(samples.data()), bytes & ~int64_t{1});
        samples.resize(got > 0 ? static_cast<size_t>(got / 2) : 0);
        // WAV data is little-endian whatever the host's byte order.
        for (int16_t& sample : samples)
            sample = qFromLittleEndian(sample);
        return samples;
    }
};

bool Silent(const int16_t* frame) {
    return std::abs(frame[0]) <= SilenceThreshold && std::abs(frame[1]) <= SilenceThreshold;
}

}  // namespace

// Scans forward for the start, then backward from the end, so the middle of a long track is not
// read unless it is silent.
SoundRange FindSoundRange(const QString& work_file) {
    WorkFile work(work_file);
    const int64_t size = work.layout.data_bytes;
    SoundRange range{size, size};
    for (int64_t offset = 0; offset < size; offset += TrackCopyBlockBytes) {
        const std::vector<int16_t> block = work.Read(offset, TrackCopyBlockBytes);
        const size_t frames = block.size() / 2;
        size_t first = 0;
        while (first < frames && Silent(&block[first * 2]))
            ++first;
        if (first < frames) {
            // With a silent first block and 10 silent frames in the second, start is 4096 + 40 =
            // 4136.
            range.start = offset + static_cast<int64_t>(first) * kFrameBytes;
            break;
        }
        if (frames == 0)
            break;
    }
    int64_t tail = 0;
    for (int64_t end = size; end > 0;) {
        const int64_t begin = std::max<int64_t>(0, end - TrackCopyBlockBytes);
        const std::vector<int16_t> block = work.Read(begin, end - begin);
        size_t frames = block.size() / 2;
        if (frames == 0)
            break;
        size_t silent = 0;
        while (silent < frames && Silent(&block[(frames - 1 - silent) * 2]))
            ++silent;
        // The silence adds up over the blocks until one holds a frame with sound.
        tail += static_cast<int64_t>(silent) * kFrameBytes;
        if (silent < frames)
            break;
        end = begin;
    }
    // With 10000 data bytes and 1000 silent ones at the end, this gives 9250. An all-silent file
    // of that size ends up with start 10000 and end 250, which NormalizeWorkFile treats as length
    // 0.
    range.end = std::min(size, size - tail + 250);
    return range;
}

// For 98 percent and a peak of 16384 the gain is about 1.96, which takes that peak to 32112.
double NormalizeGain(int percent, int peak) {
    if (peak <= 0)
        return 1.0;
    return percent / 100.0 * 32767.0 / peak;
}

int16_t ScaleSample(int16_t sample, double gain) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double scaled = std::nearbyint(sample * gain);
    // The clamp must come before the cast, as converting an out-of-range double to int16_t is
    // undefined. A sample of 20000 with gain 2 becomes 32767, not a wrapped value.
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

NormalizeOutcome NormalizeWorkFile(const QString& work_file, SoundRange range, int extraction_peak,
                                   const NormalizeOptions& options, const std::function<void(int)>& progress) {
    NormalizeOutcome outcome;
    outcome.peak = extraction_peak;
    WorkFile work(work_file);
    const int64_t size = work.layout.data_bytes;
    // A negative end or one beyond the data both mean the whole rest of the file.
    if (range.end < 0 || range.end > size)
        range.end = size;
    range.start = std::clamp<int64_t>(range.start, 0, size);
    // Whole frames only: the 250 bytes past the sound's end need not be a frame's worth.
    const int64_t length = std::max<int64_t>(0, range.end - range.start) / kFrameBytes * kFrameBytes;
    const auto report = [&](int64_t done) {
        if (progress)
            progress(length > 0 ? static_cast<int>(std::lround(100.0 * static_cast<double>(done) / static_cast<double>(length))) : 100);
    };

    int peak = 0;
    if (options.normalize) {
        int64_t done = 0;
        while (done < length) {
            const std::vector<int16_t> block = work.Read(range.start + done, std::min<int64_t>(TrackCopyBlockBytes, length - done));
            // Without this exit a failed read would leave done where it is and the loop would not
            // end.
            if (block.empty())
                break;
            for (const int16_t sample : block)
                peak = std::max(peak, std::abs(int{sample}));
            done += static_cast<int64_t>(block.size()) * 2;
            report(done);
        }
        if (done != length)
            outcome.message = QStringLiteral("Incomplete byte count scanning for peak");
    }
    // A silent track gets no gain; a track already at full scale needs none.
    const bool gain = options.normalize && peak > 0 && peak < 32767;
    // Nothing to change: the file stays as it is and the outcome keeps the extraction peak.
    if (!gain && !options.trim)
        return outcome;

    const double factor = gain ? NormalizeGain(options.percent, peak) : 1.0;
    WaveFileWriter writer;
    writer.SetFileName(work_file);
    writer.Open();
    int64_t done = 0;
    while (done < length) {
        std::vector<int16_t> block = work.Read(range.start + done, std::min<int64_t>(TrackCopyBlockBytes, length - done));
        if (block.empty())
            break;
        if (gain)
            for (int16_t& sample : block)
                sample = ScaleSample(sample, factor);
        writer.Write(std::span<const int16_t>(block.data(), block.size() / 2 * 2));
        done += static_cast<int64_t>(block.size()) * 2;
        report(done);
    }
    if (done != length)
        outcome.message = QStringLiteral("Incomplete byte count normalizing");
    // The reader lets go of the work file before Close puts the new one under the same name; some
    // systems, Windows among them, refuse to replace a file that is open.
    work.file.close();
    writer.Close();
    outcome.rewritten = true;
    if (gain)
        outcome.peak = FullScalePeak;
    return outcome;
}
