/*
 * Turns the encoder settings file into lists, and keeps the encoder page's choices as indexes into
 * them. EncoderPageModel cuts each incoming index to its list, so the stored indexes can be used
 * later without another test. Changes of bit rate, type or quality end in SetMode, which picks the
 * stereo mode again; the order of setter calls therefore matters wherever several are made in a
 * row. Choice gathers the indexes as texts and numbers for the functions that decide the mode and
 * build the parameter string.
 */
#include "cdcopy/EncoderSettings.h"

#include "cdcopy/DAESettings.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {

// Cuts at the first equals sign, so a value may hold further ones: "1=a=b" gives "a=b". A line
// without one is kept whole.
QStringList SectionValues(const IniFile& ini, const QString& section) {
    QStringList values;
    for (const QString& line : ini.ReadSectionValues(section)) {
        const qsizetype equals = line.indexOf(u'=');
        values << (equals < 0 ? line : line.mid(equals + 1));
    }
    return values;
}

// With 14 entries, 20 becomes 13 and -3 becomes 0. The inner max keeps the upper bound at 0 for an
// empty list, as clamp is undefined when its bounds are crossed.
int Cut(int index, qsizetype count) {
    return static_cast<int>(std::clamp<qsizetype>(index, 0, std::max<qsizetype>(count - 1, 0)));
}

}  // namespace

EncoderIni EncoderIni::Read(const QString& path) {
    const IniFile ini(path);
    EncoderIni result;
    result.presets = SectionValues(ini, QStringLiteral("PRESETS"));
    result.qualities[0] = SectionValues(ini, QStringLiteral("CBR"));
    result.qualities[1] = SectionValues(ini, QStringLiteral("ABR"));
    result.qualities[2] = SectionValues(ini, QStringLiteral("VBR"));
    return result;
}

// The result has at least two entries, so the slider has somewhere to move. A section with a
// single value is passed over like an empty one.
QStringList QualityList(BitRateType type, const EncoderIni& ini) {
    const QStringList& own = ini.qualities[static_cast<int>(type)];
    if (own.size() > 1)
        return own;
    if (type != BitRateType::VBR)
        return {QString(), QStringLiteral("-h")};
    QStringList list;
    // In LAME a lower -V number means better quality, so counting down puts the best at the right
    // end: position 0 is "-V 9", position 9 is "-V 0".
    for (int level = 9; level >= 0; --level)
        list << QStringLiteral("-V %1").arg(level);
    return list;
}

const QStringList& BitRateEntries() {
    static const QStringList entries = [] {
        QStringList list;
        // Positions in this list are stored as settings and written as numbers elsewhere: index 8
        // must stay 128.
        for (const int rate : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}) {
            // Two-digit rates stand behind two blanks.
            QString entry = (rate < 100 ? QStringLiteral("  ") : QString()) + QStringLiteral("%1  kbps").arg(rate);
            if (rate == 96)
                entry += u' ';
            list << entry;
        }
        return list;
    }();
    return entries;
}

const QStringList& ModeNames() {
    static const QStringList names{QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
                                   QStringLiteral("Dual Channel")};
    return names;
}

const QStringList& BitRateTypeNames() {
    static const QStringList names{QStringLiteral("[CBR] Constant"), QStringLiteral("[ABR] Average"),
                                   QStringLiteral("[VBR] Variable")};
    return names;
}

// For "  96  kbps " the trimmed text starts with "96", which becomes 96. Text that does not begin
// with a number gives 0.
int BitRateOfEntry(const QString& entry) { return entry.trimmed().section(u' ', 0, 0).toInt(); }

EncoderPageModel::EncoderPageModel(EncoderIni ini) : ini_(std::move(ini)) {
    qualities_ = QualityList(BitRateType::CBR, ini_);
    // The middle entry, as in SetBitRateType. For the built-in pair that is index 1, "-h".
    quality_ = static_cast<int>(qualities_.size() / 2);
    preset_ = ini_.presets.isEmpty() ? -1 : 0;
}

// The order is fixed by side effects. SetBitRateType resets the quality to the middle, so
// SetQuality follows it; the first three calls each choose a mode, so the stored mode comes last
// or it would be lost.
void EncoderPageModel::Apply(const DAESettings& settings) {
    SetBitRate(settings.BitRate);
    SetBitRateType(settings.CbrAbrVbr);
    SetQuality(settings.Quality);
    SetPreset(settings.Preset);
    use_preset_ = settings.UsePreset;
    encoding_ = settings.EnableMP3;
    SetModeIndex(settings.Mode);
}

void EncoderPageModel::Store(DAESettings& settings) const {
    settings.BitRate = bit_rate_;
    settings.CbrAbrVbr = type_;
    settings.Quality = quality_;
    // Without presets the index is -1, which is stored as 0. SetPreset makes it -1 again as long
    // as the list is empty.
    settings.Preset = std::max(preset_, 0);
    settings.UsePreset = use_preset_;
    settings.EnableMP3 = encoding_;
    settings.Mode = mode_;
}

void EncoderPageModel::SetBitRate(int index) {
    bit_rate_ = Cut(index, BitRateEntries().size());
    SetMode();
}

void EncoderPageModel::SetBitRateType(int index) {
    type_ = Cut(index, BitRateTypeNames().size());
    // The list is replaced before the position is chosen, as the old position may lie beyond the
    // new list. The ten VBR entries give 10 / 2 = 5, which is "-V 4".
    qualities_ = QualityList(static_cast<BitRateType>(type_), ini_);
    quality_ = static_cast<int>(qualities_.size() / 2);
    SetMode();
}

void EncoderPageModel::SetQuality(int position) {
    quality_ = Cut(position, qualities_.size());
    SetMode();
}

void EncoderPageModel::SetPreset(int index) { preset_ = ini_.presets.isEmpty() ? -1 : Cut(index, ini_.presets.size()); }

void EncoderPageModel::SetUsePreset(bool on) { use_preset_ = on; }

void EncoderPageModel::SetEncoding(bool on) { encoding_ = on; }

void EncoderPageModel::SetModeIndex(int index) { mode_ = Cut(index, ModeNames().size()); }

void EncoderPageModel::SetDefaults() {
    use_preset_ = false;
    encoding_ = true;
    // The type comes first because it rebuilds the list that position 1 refers to. The preset's
    // index is left as it is.
    SetBitRateType(static_cast<int>(BitRateType::CBR));
    SetQuality(1);
    SetBitRate(8);  // 128 kbps
    mode_ = 2;
}

// Yields only stereo (1) or joint stereo (2). Mono and dual channel come from SetModeIndex alone
// and last until the next change of rate, type or quality.
void EncoderPageModel::SetMode() { mode_ = ChooseJointStereo(Choice()) ? 2 : 1; }

QString EncoderPageModel::MakeLAMEParms() const { return ::MakeLAMEParms(Choice()); }

// With encoding off all three flags are false. Otherwise the choices and the preset list exclude
// each other, and a ticked preset box with no presets to list leaves the choices enabled.
EncoderPageModel::Enabling EncoderPageModel::Enabled() const {
    if (!encoding_)
        return {};
    return {true, !PresetsInUse(), PresetsInUse()};
}

LameChoice EncoderPageModel::Choice() const {
    LameChoice choice;
    choice.use_presets = use_preset_;
    choice.preset = preset_ >= 0 ? ini_.presets[preset_] : QString();
    choice.quality_entry = qualities_.value(quality_);
    // The letters stand in the order of ModeNames, so both must be changed together.
    choice.mode = QStringLiteral("msjd")[mode_];
    choice.type = static_cast<BitRateType>(type_);
    choice.bit_rate = BitRateOfEntry(BitRateEntries()[bit_rate_]);
    return choice;
}

TMyMpegInfo EncodedTrackTag(const EncodedTrackTitles& titles) {
    TMyMpegInfo info;
    info.AlbumArtist = titles.album_artist.trimmed();
    info.Artist = titles.track_artist;
    info.Album = titles.album.trimmed();
    // Rows count from 0 and tags from 1: row 0 becomes "1".
    info.TrackNo = QString::number(titles.track_index + 1);
    info.Title = titles.title;
    info.Year = titles.year.trimmed();
    info.Genre = titles.genre;
    if (info.Artist.isEmpty())
        info.Artist = info.AlbumArtist;
    else if (info.Artist != info.AlbumArtist)
        info.Comment = u'@' + info.AlbumArtist;
    return info;
}

bool EncoderRunSucceeded(bool normal_exit, int exit_code, bool output_exists) {
    return normal_exit && exit_code == 0 && output_exists;
}
