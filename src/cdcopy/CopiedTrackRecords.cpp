/*
 * Rewrites a library record line field by field, each replacement working on the result of the one
 * before, so settings the line already held in these fields are overwritten.
 */
#include "cdcopy/CopiedTrackRecords.h"

#include "library/RecordFields.h"

#include <algorithm>
#include <cmath>

QString CopyVolumeField(int track_peak) {
    const double peak = track_peak == 0 ? 32767.0 : double(track_peak);
    // Louder peaks get less gain: 32767 gives 16384, 16384 gives 32767, and anything under 8192
    // meets the 65536 cap.
    const double gain = std::min(65536.0, 32767.0 / peak * 16384.0);
    return QString::number(static_cast<qint64>(std::nearbyint(gain)));
}

QString ApplyCopyRecordSettings(const QString& line, const CopyRecordSettings& settings, int track_peak) {
    // Padding and cutting to exactly 32 characters also guarantees that index 0 exists when the
    // setting is empty.
    QString views = settings.views.leftJustified(32, u'0', true);
    views[0] = u'1';
    QString record = ReplaceField(line, views, Field::LibraryViews);
    record = ReplaceField(record, QString(settings.tempo), Field::Tempo);
    record = ReplaceField(record, settings.categories.leftJustified(32, u'0', true), Field::Categories);
    record = ReplaceField(record, QString(settings.loud), Field::Loud);
    record = ReplaceField(record, CopyVolumeField(track_peak), Field::Volume);
    record = ReplaceField(record, QStringLiteral("2"), Field::NtStat);
    return ReplaceField(record, settings.disc_id, Field::CdId);
}
