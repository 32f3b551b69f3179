#pragma once
// The main window's colour scheme: 43 named colours, stored as the section "Colors" of an
// ini file (the main settings file, "OrigColors.ini", "Temp.ini", a skin's text part).
// A colour is a Windows colour value 0x00BBGGRR, stored in decimal. Plain data and
// functions over Qt Core; any thread.
#include "library/Rgb.h"

#include <QString>
#include <QStringList>
#include <array>

class IniFile;

using TColor = int;

// The scheme's keys in the order they are written.
enum class ColourKey {
    ArtistMarquee, AlbumMarquee, TrackMarquee, LEDs, ModeDisplay, ReadyMsg, FadeOutMsg, PlayListMsg,
    PrevTrackMsg, CacheBusyMsg, TrackListMsg, TestPlayMsg,
    // The temporary messages (their globals carry the bare names).
    InfoMsgColour, ActionMsgColour, ErrorMsgColour, GuageLabel,
    GuageBar1, GuageBar2, GuageBar3, GuageInactBar1, GuageInactBar2, GuageInactBar3, SpectrumBar1,
    SpectrumBar2, SpectrumBar3, SpectrumInactBar1, SpectrumInactBar2, SpectrumInactBar3, Clock,
    CurrentView, LibStats, PanelHeaders, Artist, Album, Track, Playlist, Savedlist, SelBarAct,
    SelBarInact, ActViewBtn, InactViewBtn, PlayListCounters, PlayListPlaying,
};
inline constexpr int ColourCount = 43;

struct ColourKeyInfo {
    const char* key;
    const char* caption;  // the colour editor's row caption
    TColor builtin;       // the value of the built-in scheme
};
const ColourKeyInfo& ColourInfo(ColourKey key);
// The key's position in the table; -1 for a name that is none (names ignore case).
int ColourKeyIndex(const QString& name);
// The editor's caption of a key; the bare key when the table lacks it.
QString ColourCaption(const QString& name);

// 0x00BBGGRR to and from the window's 0xAARRGGBB.
Rgb ColourToRgb(TColor colour);
TColor RgbToColour(Rgb rgb);

inline constexpr char ColorsSection[] = "Colors";

class ColourScheme {
public:
    // The built-in scheme.
    ColourScheme();
    TColor operator[](ColourKey key) const { return values_[size_t(key)]; }
    TColor& operator[](ColourKey key) { return values_[size_t(key)]; }
    TColor At(int index) const { return values_[size_t(index)]; }
    TColor& At(int index) { return values_[size_t(index)]; }
    Rgb RgbOf(ColourKey key) const { return ColourToRgb((*this)[key]); }
    bool operator==(const ColourScheme&) const = default;

private:
    std::array<TColor, ColourCount> values_{};
};

// SaveColors into a file: erases its section "Colors" and writes the 43 keys in table
// order, in one write. Throws FileError when the file cannot be written.
void WriteColourSection(IniFile& ini, const ColourScheme& scheme);
// LoadColors from a file: each key read with the scheme's colour as default; a missing
// file, section or key, a value that is not a number, or one outside 0 to 0xFFFFFF,
// leaves that colour.
void ReadColourSection(const IniFile& ini, ColourScheme& scheme);
// The section's lines as "key=value" (file order), with "[Colors]" put in front.
QStringList ColourSectionText(const QStringList& key_value_lines);

// The three scheme files of the user folder: 'O' "OrigColors.ini", 'T' "Temp.ini";
// any other choice is the main settings file (empty here: the caller's open file).
QString ColourFileName(char which);
