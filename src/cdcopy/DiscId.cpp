/*
 * Derives a disc's id and section name from its table, and formats frame counts as times and
 * sizes.
 */
#include "cdcopy/DiscId.h"

uint32_t CDPlayerDiscId(const CdToc& toc) {
    uint32_t id = 0;
    for (const CdTrack& track : toc.tracks) {
        const auto start = static_cast<uint32_t>(track.start);
        // A start of 10000 frames is 2 minutes, 13 seconds and 25 frames, adding 131072 + 3328 +
        // 25 = 134425. Changing this sum would orphan the titles stored under the old ids.
        id += start / (60 * CdFramesPerSecond) * 65536 + start / CdFramesPerSecond % 60 * 256 +
              start % CdFramesPerSecond;
    }
    if (!toc.tracks.empty() && toc.tracks.size() < 4) {
        const CdTrack& last = toc.tracks.back();
        id += static_cast<uint32_t>(last.start + last.length + 1);
    }
    return id;
}

QString DiscSectionName(uint32_t disc_id) { return QString::number(disc_id, 16).toUpper(); }

QString FramesToTimeStr(int frames, bool with_frames) {
    const int seconds = frames / CdFramesPerSecond;
    // 270000 frames are one hour: 75 * 3600.
    QString text = QString::asprintf("%d:%02d:%02d", frames / 270000, seconds / 60 % 60, seconds % 60);
    if (with_frames)
        text += QString::asprintf(".%02d", frames % CdFramesPerSecond);
    return text;
}

QString TrackFileSizeText(int frames) {
    return QString::asprintf("%.2f MB", static_cast<double>(frames) * CdFrameBytes / 1024 / 1024);
}
