#include "cdcopy/CopiedTrackRecords.h"

#include "library/RecordFields.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ViewsField = 11;
constexpr int CategoriesField = 12;
constexpr int TempoField = 13;
constexpr int LoudField = 14;
constexpr int VolumeField = 26;
constexpr int NormStatusField = 30;
constexpr int DiscIdField = 48;

}  // namespace

QString CopyVolumeField(int track_peak) {
    const double peak = track_peak == 0 ? 32767.0 : double(track_peak);
    const double gain = std::min(65536.0, 32767.0 / peak * 16384.0);
    return QString::number(static_cast<qint64>(std::nearbyint(gain)));
}

QString ApplyCopyRecordSettings(const QString& line, const CopyRecordSettings& settings, int track_peak) {
    QString views = settings.views.leftJustified(32, u'0', true);
    views[0] = u'1';
    QString record = ReplaceField(line, views, ViewsField);
    record = ReplaceField(record, QString(settings.tempo), TempoField);
    record = ReplaceField(record, settings.categories.leftJustified(32, u'0', true), CategoriesField);
    record = ReplaceField(record, QString(settings.loud), LoudField);
    record = ReplaceField(record, CopyVolumeField(track_peak), VolumeField);
    record = ReplaceField(record, QStringLiteral("2"), NormStatusField);
    return ReplaceField(record, settings.disc_id, DiscIdField);
}
