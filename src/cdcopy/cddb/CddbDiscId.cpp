/*
 * Derives a CDDB disc id from a table of contents and words the matching query. Both functions
 * divide frames by 75 to get seconds.
 */
#include "cdcopy/cddb/CddbDiscId.h"

#include <QStringList>

// Widened to 64 bits so that negating the lowest int cannot overflow; 195 gives 15.
int DigitSum(int number) {
    qint64 rest = number < 0 ? -qint64(number) : qint64(number);
    int sum = 0;
    while (rest > 0) {
        sum += int(rest % 10);
        rest /= 10;
    }
    return sum;
}

CddbDiscIdResult ComputeCddbDiscId(const CddbToc& toc) {
    CddbDiscIdResult result;
    for (const CddbToc::Track& track : toc.tracks)
        result.audio_only = result.audio_only || track.audio;
    quint32 n = 0;
    qint64 total_frames = 0;
    for (const CddbToc::Track& track : toc.tracks) {
        n += quint32(DigitSum(track.start_frame / 75));
        total_frames += track.length_frames;
        ++result.track_count;
    }
    const quint32 seconds = quint32(total_frames / 75);
    // A single track starting at frame 150 and 15000 frames long gives digit sum 2, 200 seconds
    // and count 1, so the id is 0200C801.
    const quint32 id = ((n % 255) << 24) ^ (seconds << 8) ^ quint32(result.track_count);
    result.disc_id = QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
    return result;
}

// That same disc gives "cddb query 0200C801 1 150 200".
QString BuildCddbQuery(const CddbToc& toc, const QString& disc_id, int track_count) {
    QStringList words{QStringLiteral("cddb query"), disc_id, QString::number(track_count)};
    qint64 total_frames = 0;
    for (const CddbToc::Track& track : toc.tracks) {
        words << QString::number(track.start_frame);
        total_frames += track.length_frames;
    }
    words << QString::number(total_frames / 75);
    return words.join(QLatin1Char(' '));
}
