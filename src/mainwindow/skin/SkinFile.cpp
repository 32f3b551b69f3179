/*
 * Reads and writes skin files, which are a text part of bracketed sections ending at "[End]"
 * followed by a binary bitmap stream. ReadSkinFile cuts the bytes into colour lines, component
 * lines and stream; ComponentEntries and ComponentValues then serve to turn component lines into
 * keys and integers. In the other direction MakeComponentText builds the component section, and
 * MakeSkinFile sets the header and colours before it and the stream behind it. Both directions
 * rely on the same line layout, so a change on one side needs its counterpart on the other. Input
 * that cannot be read raises SkinFileError.
 */
#include "mainwindow/skin/SkinFile.h"

#include "platform/TextFile.h"

#include <algorithm>
#include <limits>

namespace {

// Held as bytes because ReadSkinFile looks for it before anything is decoded.
const QByteArray kEnd = QByteArrayLiteral("[End]");
constexpr int kMaxValueLength = 999;

QString Separator() { return QString(54, u'-'); }

// Numbering starts at 6 because MakeComponentText describes the common values 1 to 5 once for all
// classes. The last number must agree with ComponentValueCount, as 8 does for Led. No line may
// contain "=", or ComponentEntries would take it for an entry.
QStringList ParameterLines(ComponentClass component_class) {
    switch (component_class) {
    case ComponentClass::MainForm: return {};
    case ComponentClass::PanelFill:
    case ComponentClass::BitmapButton: return {QStringLiteral("   6 : Bitmap number")};
    case ComponentClass::BitmapSlider:
        return {QStringLiteral("   6 : Bitmap number"), QStringLiteral("   7 : Bitmap number for slider button")};
    case ComponentClass::Led:
        return {QStringLiteral("   6 : LED On color"), QStringLiteral("   7 : LED Off color"),
                QStringLiteral("   8 : -1 - No border : nn - Border color")};
    case ComponentClass::Panel:
    case ComponentClass::MMPanel: return {QStringLiteral("   6 : Panel color")};
    case ComponentClass::Marquee: return {QStringLiteral("   6 : Text font size")};
    }
    return {};
}

}  // namespace

SkinFileParts ReadSkinFile(const QByteArray& bytes) {
    // The search runs on the raw bytes, since the stream behind the marker is binary and must stay
    // out of the text decoder. The first match counts.
    const qsizetype end = bytes.indexOf(kEnd);
    if (end < 0)
        throw SkinFileError(QStringLiteral("the skin file has no [End] line"));
    // The text part runs to "[End]" and the line end after it; the stream starts behind.
    const qsizetype stream_start = std::min(bytes.size(), end + kEnd.size() + 2);
    const QStringList lines = SplitTextLines(DecodeText(bytes.first(end + kEnd.size())));
    const qsizetype colours = lines.indexOf(QStringLiteral("[Colors]"));
    const qsizetype components = lines.indexOf(QStringLiteral("[Components]"));
    if (colours < 0)
        throw SkinFileError(QStringLiteral("the skin file has no [Colors] line"));
    if (components < 0)
        throw SkinFileError(QStringLiteral("the skin file has no [Components] line"));
    // The colours are whatever lies between the two headings, so the headings must come in this
    // order.
    if (components <= colours)
        throw SkinFileError(QStringLiteral("the [Components] line of the skin file comes before its [Colors] line"));
    SkinFileParts parts;
    // The line before "[Components]" is the empty line that ends the colours.
    for (qsizetype i = colours + 1; i < components - 1; ++i)
        parts.colour_lines.append(lines[i]);
    // The heading itself is kept, because ComponentEntries starts its search from it.
    parts.component_lines = lines.mid(components);
    // Empty when the file stops at the marker, as stream_start is held to the file's size.
    parts.bitmap_stream = bytes.mid(stream_start);
    return parts;
}

// The five common values plus those that ParameterLines describes: a slider has two of its own,
// which makes 7.
int ComponentValueCount(ComponentClass component_class) {
    switch (component_class) {
    case ComponentClass::MainForm: return 5;
    case ComponentClass::PanelFill:
    case ComponentClass::BitmapButton:
    case ComponentClass::Panel:
    case ComponentClass::MMPanel:
    case ComponentClass::Marquee: return 6;
    case ComponentClass::BitmapSlider: return 7;
    case ComponentClass::Led: return 8;
    }
    return 5;
}

// The order matters: MakeComponentText pairs entry i with list i of the components it is given, so
// an entry moved here has to move in the callers' arrays as well.
const std::array<ComponentSection, ComponentSectionCount>& ComponentSections() {
    static const std::array<ComponentSection, ComponentSectionCount> sections{{
        {"[Velorand Main Panel]", ComponentClass::MainForm, "MainForm"},
        {"[Player Bitmap Panels]", ComponentClass::PanelFill, "PlayerPnl"},
        {"[Player Panels Type 1]", ComponentClass::Panel, "PlayerPnl"},
        {"[Player Panels Type 2]", ComponentClass::MMPanel, "PlayerPnl"},
        {"[Player Bitmap Buttons]", ComponentClass::BitmapButton, "PlayerPnl"},
        {"[Player Bitmap Sliders]", ComponentClass::BitmapSlider, "PlayerPnl"},
        {"[Player LEDs]", ComponentClass::Led, "PlayerPnl"},
        {"[Player Titles]", ComponentClass::Marquee, "PlayerPnl"},
        {"[Library Bitmap Panels]", ComponentClass::PanelFill, "LibraryMasterPanel"},
        {"[Library Bitmap Buttons]", ComponentClass::BitmapButton, "LibraryMasterPanel"},
        {"[Library Bitmap Sliders]", ComponentClass::BitmapSlider, "LibraryMasterPanel"},
        {"[Playlist Bitmap Panels]", ComponentClass::PanelFill, "PlaylistMasterPanel"},
        {"[Playlist Bitmap Buttons]", ComponentClass::BitmapButton, "PlaylistMasterPanel"},
        {"[Playlist Bitmap Sliders]", ComponentClass::BitmapSlider, "PlaylistMasterPanel"},
    }};
    return sections;
}

// A component "A" with the values 10, 20 and 1 becomes "A=10,20,1", the form that ComponentEntries
// and ComponentValues take apart again.
QString ComponentLine(const SkinComponent& component) {
    QStringList values;
    for (int value : component.values)
        values.append(QString::number(value));
    return component.name + u'=' + values.join(u',');
}

// Tells the settings at the top of the section from component lines, which ComponentEntries
// returns in one list. The comparison is case-sensitive, and the names must match those
// MakeComponentText writes.
bool IsComponentHeaderKey(const QString& key) {
    static const QStringList keys{"AllowWidthChange", "AllowHeightChange", "NextSkinFileName", "BitmapSet",
                                  "TrackListPanelWidth", "SavedPlaylistsPanelWidth", "ListTextSize", "ListIconSize",
                                  "Visual1", "Visual2", "Visual3"};
    return keys.contains(key);
}

QStringList MakeComponentText(const ComponentHeader& header,
                              const std::array<std::vector<SkinComponent>, ComponentSectionCount>& sections) {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList text{QStringLiteral("[Components]"), QString()};
    text << QStringLiteral("AllowWidthChange=") + flag(header.AllowWidthChange)
         << QStringLiteral("AllowHeightChange=") + flag(header.AllowHeightChange)
         << QStringLiteral("NextSkinFileName=") + header.NextSkinFileName
         << QStringLiteral("BitmapSet=") + header.BitmapSet
         << QStringLiteral("TrackListPanelWidth=%1").arg(header.TrackListPanelWidth)
         << QStringLiteral("SavedPlaylistsPanelWidth=%1").arg(header.SavedPlaylistsPanelWidth);
    // An unset size leaves the whole line out, so a reader can tell it from a size of 0.
    if (header.ListTextSize)
        text << QStringLiteral("ListTextSize=%1").arg(*header.ListTextSize);
    text << QStringLiteral("ListIconSize=%1").arg(header.ListIconSize);
    // Empty slots write no line, and the others keep their own number: with only the second
    // filled, "Visual2=" appears alone.
    for (int slot = 0; slot < 3; ++slot)
        if (!header.Visual[size_t(slot)].isEmpty())
            text << QStringLiteral("Visual%1=").arg(slot + 1) + header.Visual[size_t(slot)];
    // Explanations for people who edit the file. They hold no "=", so ComponentEntries skips them.
    text << QString() << QStringLiteral("Component common parameters :")
         << QStringLiteral("   1 : Left offset within component's container")
         << QStringLiteral("   2 : Top offset within component's container") << QStringLiteral("   3 : Component width")
         << QStringLiteral("   4 : Component height") << QStringLiteral("   5 : 0 - Component hidden, 1 - Component visible")
         << QStringLiteral(" Changes to some parameters may have no effect") << Separator()
         << QStringLiteral("[Config 1]");
    for (int i = 0; i < ComponentSectionCount; ++i) {
        const ComponentSection& section = ComponentSections()[size_t(i)];
        text << QString::fromLatin1(section.title) << QStringLiteral("  Parameters :")
             << QStringLiteral("   1 - 5 : Common - see above") << ParameterLines(section.component_class);
        QStringList lines;
        for (const SkinComponent& component : sections[size_t(i)])
            lines.append(ComponentLine(component));
        // Sorts whole lines without regard to case, so "btnB" comes after "BtnA".
        std::sort(lines.begin(), lines.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        text << lines << Separator();
    }
    // This has to be the last line, because MakeSkinFile puts the stream straight behind it.
    text << QStringLiteral("[End]");
    return text;
}

QByteArray MakeSkinFile(const SkinFileHeader& header, const QStringList& colour_lines,
                        const QStringList& component_text, const QByteArray& bitmap_stream) {
    QStringList text{QStringLiteral("[Version]"), QStringLiteral("Version=") + header.version, QString(),
                     QStringLiteral("[Description]"), QStringLiteral("Description=") + header.description, QString(),
                     QStringLiteral("[Display]"), QStringLiteral("DisplayWidth=%1").arg(header.display_width),
                     QStringLiteral("DisplayHeight=%1").arg(header.display_height), QString(),
                     QStringLiteral("[Colors]")};
    // ReadSkinFile drops the line before "[Components]", so without the empty line here the last
    // colour would be lost. The component text must begin with that heading, as
    // MakeComponentText's result does.
    text << colour_lines << QString() << component_text;
    QByteArray bytes;
    // The line end is two bytes, exactly what ReadSkinFile skips between "[End]" and the stream.
    for (const QString& line : text)
        bytes += line.toUtf8() + "\r\n";
    return bytes + bitmap_stream;
}

// Keeps file order and repeated keys. Section titles are skipped like any line without "=", so the
// result does not tell which section an entry came from. Without the heading the result is empty.
std::vector<ComponentEntry> ComponentEntries(const QStringList& lines) {
    std::vector<ComponentEntry> entries;
    const qsizetype start = lines.indexOf(QStringLiteral("[Components]"));
    if (start < 0)
        return entries;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Splits at the first "=" only: "A=1=2" gives key "A" and value "1=2". A value longer than
        // kMaxValueLength is cut without an error.
        entries.push_back({line.left(equals), line.mid(equals + 1, kMaxValueLength)});
    }
    return entries;
}

// "10,20" gives 10 and 20. An empty value or a comma at the end leaves an empty piece that counts
// as a value, and ComponentInteger throws on it.
std::vector<int> ComponentValues(const QString& key, const QString& value) {
    std::vector<int> values;
    const QStringList pieces = (value + u',').split(u',');
    // The appended "," leaves one empty piece behind the last.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        values.push_back(ComponentInteger(key, pieces[i]));
    return values;
}

// Spaces around the number are accepted; empty text, other characters and numbers beyond the range
// of int throw. The key only serves the message.
int ComponentInteger(const QString& key, const QString& value) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw SkinFileError(QStringLiteral("'%1' is not a valid integer value (line %2)").arg(value, key));
    return number;
}

// The text before the first "~", or all of it when there is none: "Blue ~ large" gives "BLUE".
QString BitmapSetOf(const QString& description) {
    return description.section(u'~', 0, 0).trimmed().toUpper();
}

namespace {

// a * b / c, rounded half away from zero; 0 for a divisor of 0.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return 0;
    const qint64 product = qint64(a) * b;
    // Integer division cuts towards zero, so half the divisor is first added in the direction of
    // the product's sign. For 10 * 72 / 96, which is 7.5, 720 + 48 is 768 and gives 8; -10 gives
    // -8. The divisor is expected to be positive.
    const qint64 half = c / 2;
    const qint64 result = product >= 0 ? (product + half) / c : (product - half) / c;
    // Clamped while still 64 bits wide, since a result too large for int would change its value in
    // the cast.
    return int(std::clamp<qint64>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

}  // namespace

int FontPointsOfPixels(int pixels) { return MulDiv(pixels, kPointsPerInch, kPixelsPerInch); }

// Not an exact inverse of FontPointsOfPixels, because both round: 10 pixels become 8 points, and 8
// points become 11 pixels.
int FontPixelsOfPoints(int points) { return MulDiv(points, kPixelsPerInch, kPointsPerInch); }

// Pads to at least two digits: 7 gives "Bitmap 07.bmp" and 123 gives "Bitmap 123.bmp".
QString BitmapFileName(int number) {
    return QStringLiteral("Bitmap %1.bmp").arg(number, 2, 10, QLatin1Char('0'));
}
