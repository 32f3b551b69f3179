#pragma once
// The encoder page's model: "Encoder.ini" (presets and quality lists), the page's lists,
// the choices its controls hold and the rules between them (mode, enabling, defaults),
// and the tag values of an encoded track. Widget-free.
#include "cdcopy/LameParams.h"
#include "library/audioinfo/MyMpegInfo.h"

#include <QString>
#include <QStringList>

struct DAESettings;

inline constexpr char EncoderIniName[] = "Encoder.ini";

// "Encoder.ini": the values of [PRESETS], [CBR], [ABR] and [VBR] in file order.
struct EncoderIni {
    QStringList presets;
    QStringList qualities[3];  // by BitRateType

    // A missing file gives empty lists.
    static EncoderIni Read(const QString& path);
};

// The quality list of a bit-rate type: the section's values when it has more than one,
// else the built-in list ("" and "-h"; for VBR "-V 9" down to "-V 0").
QStringList QualityList(BitRateType type, const EncoderIni& ini);

// "MP3 Bitrate", "Mode" and "Bitrate Type" as the boxes list them.
const QStringList& BitRateEntries();
const QStringList& ModeNames();
const QStringList& BitRateTypeNames();
// The rate of a "MP3 Bitrate" entry: the first word of the trimmed entry.
int BitRateOfEntry(const QString& entry);

// What the encoder page's controls hold.
class EncoderPageModel {
public:
    explicit EncoderPageModel(EncoderIni ini);

    // The stored settings in the order the window applies them when it is made;
    // an index beyond its list is cut to the last entry.
    void Apply(const DAESettings& settings);
    void Store(DAESettings& settings) const;

    // The controls' changes; each but the mode also chooses the mode (SetMode).
    void SetBitRate(int index);
    void SetBitRateType(int index);  // comboCAVbrChange: the quality list rebuilt
    void SetQuality(int position);
    void SetPreset(int index);
    void SetUsePreset(bool on);
    void SetEncoding(bool on);
    void SetModeIndex(int index);  // the user's own choice of mode
    // "Set Defaults".
    void SetDefaults();

    // Joint stereo or stereo, by the bit rate and quality.
    void SetMode();
    // The parameter string the "LAME Parameter String" panel shows.
    QString MakeLAMEParms() const;

    struct Enabling {
        bool use_presets_box = false;
        bool choices = false;  // mode, bit-rate type, bit rate, quality slider and its labels
        bool preset_list = false;
    };
    Enabling Enabled() const;
    bool PresetsInUse() const { return use_preset_ && !ini_.presets.isEmpty(); }

    const EncoderIni& Ini() const { return ini_; }
    const QStringList& Qualities() const { return qualities_; }
    int BitRateIndex() const { return bit_rate_; }
    int BitRateTypeIndex() const { return type_; }
    int QualityPosition() const { return quality_; }
    int PresetIndex() const { return preset_; }
    bool UsePreset() const { return use_preset_; }
    bool Encoding() const { return encoding_; }
    int ModeIndex() const { return mode_; }

private:
    LameChoice Choice() const;

    EncoderIni ini_;
    QStringList qualities_;
    int bit_rate_ = 8;
    int type_ = 0;
    int quality_ = 0;
    int preset_ = -1;  // -1: no presets
    bool use_preset_ = false;
    bool encoding_ = true;
    int mode_ = 2;
};

// The disc's and the row's texts as an encoded track's tag takes them.
struct EncodedTrackTitles {
    QString album_artist;
    QString track_artist;
    QString album;
    int track_index = 0;  // the row, from 0
    QString title;
    QString year;
    QString genre;
};

// The tag values of an encoded track: the titles trimmed where the window trims them,
// the artist the album artist when the track has none, and "@" with the album artist
// in the comment when the track's artist differs from it.
TMyMpegInfo EncodedTrackTag(const EncodedTrackTitles& titles);

// An encoder run counts only when it ended normally with exit code 0 and left its file.
bool EncoderRunSucceeded(bool normal_exit, int exit_code, bool output_exists);
