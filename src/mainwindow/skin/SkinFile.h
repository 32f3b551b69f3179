#pragma once
// Skin files (".skn") and the component text, without the window: a text part of CR LF
// lines ending with the first "[End]" line, then the bitmap-list stream. The text holds
// "[Version]", "[Description]", "[Display]", "[Colors]" (the colour scheme) and the
// component text from "[Components]" to "[End]": header keys, then one section per
// class and container with a line per component ("Name=1,2,3,..."). Every length and
// offset is checked; a bad file throws SkinFileError with what is wrong. Qt Core only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

class SkinFileError : public std::runtime_error {
public:
    explicit SkinFileError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};

// The parts of a skin file as read.
struct SkinFileParts {
    QStringList colour_lines;     // the "key=value" lines of [Colors]
    QStringList component_lines;  // "[Components]" to "[End]"
    QByteArray bitmap_stream;     // the rest of the file; empty: the bitmaps stay
};
// Splits a skin file. Throws SkinFileError when it has no "[End]", "[Colors]" or
// "[Components]" line, or "[Components]" does not come after "[Colors]".
SkinFileParts ReadSkinFile(const QByteArray& bytes);

// The classes of the component text.
enum class ComponentClass { MainForm, PanelFill, Panel, MMPanel, BitmapButton, BitmapSlider, Led, Marquee };
// How many values a component line of the class carries (5 common ones and its own).
int ComponentValueCount(ComponentClass component_class);

struct ComponentSection {
    const char* title;       // "[Player Bitmap Panels]"
    ComponentClass component_class;
    const char* container;   // "PlayerPnl"; the window itself for the main panel
};
inline constexpr int ComponentSectionCount = 14;
const std::array<ComponentSection, ComponentSectionCount>& ComponentSections();

struct SkinComponent {
    QString name;
    std::vector<int> values;  // 1 left, 2 top, 3 width, 4 height, 5 visible, then the class's
};
QString ComponentLine(const SkinComponent& component);

// The header keys of the component text.
struct ComponentHeader {
    bool AllowWidthChange = true;
    bool AllowHeightChange = true;
    QString NextSkinFileName;
    QString BitmapSet;
    int TrackListPanelWidth = 0;
    int SavedPlaylistsPanelWidth = 0;
    std::optional<int> ListTextSize;  // written only while visual slot 1 holds a control
    int ListIconSize = 1;
    std::array<QString, 3> Visual;    // empty: the slot holds nothing, not written
};
bool IsComponentHeaderKey(const QString& key);

// MakeComponentList: the component text, each section's lines sorted ignoring case.
// sections[i] holds the components of ComponentSections()[i]; the first holds the window.
QStringList MakeComponentText(const ComponentHeader& header,
                              const std::array<std::vector<SkinComponent>, ComponentSectionCount>& sections);

// The text part of a skin file.
struct SkinFileHeader {
    QString version;
    QString description;
    int display_width = 0;
    int display_height = 0;
};
QByteArray MakeSkinFile(const SkinFileHeader& header, const QStringList& colour_lines,
                        const QStringList& component_text, const QByteArray& bitmap_stream);

// The lines of a component text that carry a key: after the "[Components]" line, each
// line with "=", cut at its first "="; the value at most 999 characters.
struct ComponentEntry {
    QString key;
    QString value;
};
std::vector<ComponentEntry> ComponentEntries(const QStringList& lines);
// A value cut at each "," into integers. Throws SkinFileError naming the key when a
// piece is not an integer.
std::vector<int> ComponentValues(const QString& key, const QString& value);
// A header value that must be an integer; throws SkinFileError like ComponentValues.
int ComponentInteger(const QString& key, const QString& value);

// The bitmap set of a description: its text before the first "~", trimmed, upper case.
QString BitmapSetOf(const QString& description);
// A marquee's font size in a skin file is in points, as a screen of 96 pixels an inch
// shows them; the window sets its fonts by pixel height. Each size of the text-size
// table comes back to itself through the pair.
int FontPointsOfPixels(int pixels);
int FontPixelsOfPoints(int points);
// "Bitmap 07.bmp", "Bitmap 85.bmp", "Bitmap 100.bmp".
QString BitmapFileName(int number);
