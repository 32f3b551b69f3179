/*
 * Defines the named colours in one constant table and moves their values between a ColourScheme,
 * an ini section and the window's pixel format. The table index ties it together: the enum, the
 * scheme's values and the loops that read and write the file all count in table order. A new
 * ColourScheme starts with the table's built-in values, and ReadColourSection then overlays what
 * the file supplies.
 */
#include "mainwindow/skin/ColourScheme.h"

#include "platform/IniFile.h"

namespace {

// Entry order has to match ColourKey, because ColourInfo uses the enum value as an index. The
// names cannot be relied on for this: InfoMsgColour, for one, stands for the entry "InfoMsg". A
// new colour needs an entry at the same place in both lists and a higher ColourCount.
constexpr std::array<ColourKeyInfo, ColourCount> kKeys{{
    {"ArtistMarquee", "Player Artist Name", 13296246},
    {"AlbumMarquee", "Player Album Name", 13296246},
    {"TrackMarquee", "Player Track Name", 13296246},
    {"LEDs", "Track Time Display", 13296246},
    {"ModeDisplay", "Mode Information", 13296246},
    {"ReadyMsg", "Ready Msg", 42496},
    {"FadeOutMsg", "Fadeout Msg", 210},
    {"PlayListMsg", "From Playlist Msg", 13296246},
    {"PrevTrackMsg", "Previous Track Msg", 16565251},
    {"CacheBusyMsg", "Cache Busy Msg", 210},
    {"TrackListMsg", "From Tracklist Msg", 4227327},
    {"TestPlayMsg", "Test Play Msg", 4227327},
    {"InfoMsg", "Information Messages", 16776960},
    {"ActionMsg", "Action Messages", 65280},
    {"ErrorMsg", "Error Messages", 255},
    {"GuageLabel", "Player Fixed Text", 12632256},
    {"GuageBar1", "Audio Level Active Zone 1", 13296246},
    {"GuageBar2", "Audio Level Active Zone 2", 6457593},
    {"GuageBar3", "Audio Level Active Zone 3", 255},
    {"GuageInactBar1", "Audio Level Inactive Zone 1", 8421376},
    {"GuageInactBar2", "Audio Level Inactive Zone 2", 14768},
    {"GuageInactBar3", "Audio Level Inactive Zone 3", 14768},
    {"SpectrumBar1", "Spectrum Active Zone 1", 16776960},
    {"SpectrumBar2", "Spectrum Active Zone 2", 65280},
    {"SpectrumBar3", "Spectrum Active Zone 3", 65535},
    {"SpectrumInactBar1", "Spectrum Inactive Zone 1", 0},
    {"SpectrumInactBar2", "Spectrum Inactive Zone 2", 0},
    {"SpectrumInactBar3", "Spectrum Inactive Zone 3", 0},
    {"Clock", "Clock Digits", 13296246},
    {"CurrentView", "Library View Name", 4515067},
    {"LibStats", "Panel Header Text", 13816530},
    {"PanelHeaders", "Panel Header Color", 7303023},
    {"Artist", "Library Artist Text", 13296246},
    {"Album", "Library Album Text", 16693372},
    {"Track", "Library Track Text", 13296246},
    {"Playlist", "Playlist Text", 13296246},
    {"Savedlist", "Saved Playlists Text", 13296246},
    {"SelBarAct", "Active Selection Bar", 16711680},
    {"SelBarInact", "Inactive Selection Bar", 8388608},
    {"ActViewBtn", "Active View Button Text", 29928},
    {"InactViewBtn", "Inactive View Button Text", 6974058},
    {"PlayListCounters", "Playlist Info Panel Text", 13296246},
    {"PlayListPlaying", "Playlist Playing Track Text", 65535},
}};

const QString kSection = QString::fromLatin1(ColorsSection);

}  // namespace

const ColourKeyInfo& ColourInfo(ColourKey key) { return kKeys[size_t(key)]; }

int ColourKeyIndex(const QString& name) {
    for (int i = 0; i < ColourCount; ++i)
        if (name.compare(QLatin1String(kKeys[size_t(i)].key), Qt::CaseInsensitive) == 0)
            return i;
    // Index 0 is a valid key, so callers have to test for a negative result, as ColourCaption
    // does.
    return -1;
}

QString ColourCaption(const QString& name) {
    const int index = ColourKeyIndex(name);
    return index < 0 ? name : QString::fromLatin1(kKeys[size_t(index)].caption);
}

Rgb ColourToRgb(TColor colour) {
    // The lowest byte is red. For example 4227327 is 0x4080FF, which gives red 255, green 128 and
    // blue 64.
    const auto c = quint32(colour);
    return MakeRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor RgbToColour(Rgb rgb) {
    // Red and blue change places while green stays where it is. The masks drop the alpha byte, so
    // the result lies within the range that ReadColourSection accepts.
    return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

ColourScheme::ColourScheme() {
    for (int i = 0; i < ColourCount; ++i)
        values_[size_t(i)] = kKeys[size_t(i)].builtin;
}

void WriteColourSection(IniFile& ini, const ColourScheme& scheme) {
    IniFile::Batch batch(ini);
    // Erasing first removes keys that the table does not know and makes the new lines follow table
    // order.
    ini.EraseSection(kSection);
    for (int i = 0; i < ColourCount; ++i)
        ini.WriteInteger(kSection, QLatin1String(kKeys[size_t(i)].key), scheme.At(i));
    batch.Commit();
}

void ReadColourSection(const IniFile& ini, ColourScheme& scheme) {
    for (int i = 0; i < ColourCount; ++i) {
        // The scheme's present colour is the default, so the outcome for an absent key depends on
        // what the caller passes in: a new scheme falls back to the built-in colour, a used one
        // keeps its own.
        const int value = ini.ReadInteger(kSection, QLatin1String(kKeys[size_t(i)].key), scheme.At(i));
        // Only plain 0x00BBGGRR values name a colour here; anything else keeps the current one.
        if (value >= 0 && value <= 0xFFFFFF)
            scheme.At(i) = value;
    }
}

QStringList ColourSectionText(const QStringList& key_value_lines) {
    return QStringList{QStringLiteral("[Colors]")} + key_value_lines;
}

QString ColourFileName(char which) {
    switch (which) {
    case 'O': return QStringLiteral("OrigColors.ini");
    case 'T': return QStringLiteral("Temp.ini");
    default: return {};
    }
}
