/*
 * Turns one found-file line into a finished record line. FormatRec logs the path, has the services
 * read the file's information, and then picks artists, album and title from the tag, the split
 * file name or the folder names, as the settings say. Texts made here are owned by an array of
 * strings; a second array of views covers all fields and is copied into the record in one pass. A
 * file that cannot be read, or whose record is too long, is logged and gives an empty text.
 */
#include "library/FormatRec.h"

#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "library/id3v1/TrackTag.h"
#include "platform/ShellLink.h"
#include "platform/TextFile.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

QStringView LastComponent(QStringView path) {
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and the whole path is the
    // name.
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringView ParentOf(QStringView path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Running out of folders gives an empty view, so callers can climb several levels without
    // checking.
    return slash < 0 ? QStringView() : path.first(slash);
}

bool EndsInCD(QStringView name) {
    return name.endsWith(QLatin1String(".CD"), Qt::CaseInsensitive);
}

QStringView WithoutCD(QStringView name) {
    // The name must end in ".CD", as EndsInCD tests; the three characters are cut unseen. "Gold
    // .CD" gives "Gold".
    QStringView cut = name.first(name.size() - 3);
    while (cut.endsWith(QLatin1Char(' ')))
        cut.chop(1);
    return cut;
}

// The file name without folder and extension, trimmed.
QString BareFileName(const QString& path, bool shortcut) {
    const QStringView name = LastComponent(path);
    // The ending is cut by length, not looked for: "Song.mp3" loses 4 characters, a shortcut's
    // name 8. qMax keeps a shorter name from giving a negative length.
    return name.first(qMax<qsizetype>(name.size() - (shortcut ? 8 : 4), 0)).trimmed().toString();
}

// The text of a small number without a new string.
QStringView NumberText(int number, QString& storage) {
    static constexpr char16_t kDigits[] = u"0123456789";
    if (number >= 0 && number <= 9)
        return QStringView(kDigits + number, 1);
    // From here the view points into storage, which the caller must keep alive and unchanged while
    // using it.
    storage = QString::number(number);
    return storage;
}

} // namespace

QString FoundFileLine(const QString& path, const QString& key, const QString& volume,
                      const QString& drive_type) {
    const QChar tab(QLatin1Char('\t'));
    QString line;
    line.reserve(path.size() + key.size() + volume.size() + drive_type.size() + 4);
    line.append(path).append(tab).append(key).append(tab).append(volume).append(tab).append(drive_type).append(tab);
    return line;
}

FileNameParts SplitFileName(const QString& name, const QString& delimiter1, const QString& delimiter2) {
    // An empty delimiter counts as not found; indexOf would otherwise match it at once.
    const qsizetype p = delimiter1.isEmpty() ? -1 : name.indexOf(delimiter1);
    const qsizetype from = p < 0 ? 0 : p + delimiter1.size();
    // The second delimiter is searched only behind the first, so both may be the same text: "03 -
    // Abba - Waterloo" with " - " twice gives "03", "Abba" and "Waterloo".
    const qsizetype q = delimiter2.isEmpty() ? -1 : name.indexOf(delimiter2, from);
    FileNameParts parts;
    if (p < 0 && q < 0) {
        parts.part4 = name;
        return parts;
    }
    // Only the second delimiter found: it takes the first one's role.
    const qsizetype first = p >= 0 ? p : q;
    const qsizetype first_end = p >= 0 ? from : q + delimiter2.size();
    parts.part4 = name.left(first).trimmed();
    if (p < 0 || q < 0) {
        parts.part5 = name.mid(first_end).trimmed();
        parts.part6 = parts.part5;
    } else {
        parts.part5 = name.mid(first_end, q - first_end).trimmed();
        parts.part6 = name.mid(q + delimiter2.size()).trimmed();
    }
    return parts;
}

FolderSources FolderSourcesOf(const QString& path) {
    const QStringView folder = ParentOf(path);
    const QStringView above = ParentOf(folder);
    FolderSources sources;
    QStringView source3 = LastComponent(folder);
    const QStringView source2 = LastComponent(above);
    if (EndsInCD(source3))
        source3 = WithoutCD(source3);
    // "/m/Abba/Gold.CD/Disc 1/a.mp3" gives "Gold -- Disc 1" as source 3 and "Abba" as source 2.
    if (EndsInCD(source2)) {
        sources.source3 = WithoutCD(source2).trimmed().toString();
        sources.source3.append(QLatin1String(" -- ")).append(source3);
        sources.source2 = LastComponent(ParentOf(above)).toString();
    } else {
        sources.source3 = source3.toString();
        sources.source2 = source2.toString();
    }
    return sources;
}

void LogFormatting(const QString& path) {
    // A line per file of a scan: made in one buffer, kept from line to line.
    static QString& line = *new QString();
    static const QLatin1StringView kLead("Formatting information for : \t");
    // truncate(0) can keep the allocated memory for the next path, where clear() would give it up.
    line.truncate(0);
    line.reserve(kLead.size() + path.size());
    WriteEventLog(line.append(kLead).append(path), false);
}

void LogIgnored(const QString& path) {
    WriteEventLog(QStringLiteral("File \"%1\" ignored.").arg(path));
}

QString FormatRec(const QString& found_line, const FormatRecContext& context) {
    const RecordFieldScan found(found_line, 4);
    const QString path = found.Field(1).toString();
    LogFormatting(path);
    if (context.progress)
        context.progress->ShowProcessing(path);

    TMyMpegInfo info;
    if (!context.services->ReadFileInfo(path, info)) {
        LogIgnored(path);
        return {};
    }

    const TitleSources& settings = context.sources;
    const bool shortcut = IsShortcutFile(path);
    const QString name = BareFileName(path, shortcut);
    const FileNameParts parts = SplitFileName(name, settings.Delimiter1, settings.Delimiter2);
    const FolderSources folders = FolderSourcesOf(path);
    // Any number other than 2 to 6 gives an empty text, which the fallbacks further down then deal
    // with.
    auto source = [&](int n) -> QString {
        switch (n) {
        case 2: return folders.source2;
        case 3: return folders.source3;
        case 4: return parts.part4;
        case 5: return parts.part5;
        case 6: return parts.part6;
        default: return {};
        }
    };
    const bool has_tag = info.TagKind != 0;

    // The fields that are made here; the rest are views of the found line, the
    // file's info and constants, put into v below.
    std::array<QString, RecordFieldCount + 1> f; // f[n] is field n; f[0] unused
    f[Field::Comment] = info.Comment;
    f[Field::TrackNo] = info.TrackNo;

    if (settings.AlbumArtistField > 1) {
        f[Field::AlbumArtist] = source(settings.AlbumArtistField);
    } else if (info.Comment.startsWith(QLatin1Char('@'))) {
        // "@Album Artist@comment": the album artist travels in the comment.
        const QString rest = info.Comment.mid(1);
        // "@Various@Live" gives the album artist "Various" and the comment "Live". Without a
        // second "@" the whole rest is the artist and the comment becomes empty.
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        f[Field::AlbumArtist] = at < 0 ? rest : rest.left(at);
        f[Field::Comment] = at < 0 ? QString() : rest.mid(at + 1);
    } else {
        f[Field::AlbumArtist] = info.Artist;
    }
    f[Field::TrackArtist] = settings.TrackArtistField > 1 ? source(settings.TrackArtistField) : info.Artist;
    f[Field::Album] = settings.AlbumTitleField > 1 ? source(settings.AlbumTitleField) : info.Album;

    if (settings.TrackTitleField == 1) {
        f[Field::Track] = info.Title;
    } else {
        const QString s = source(settings.TrackTitleField);
        // When the source text starts like the tag's title, it is taken whole and no track number
        // is kept, so digits that belong to a title such as "99 Luftballons" are not split off.
        // Otherwise title and number are both derived from the source text.
        if (QStringView(s).left(8) == QStringView(info.Title).left(8)) {
            f[Field::Track] = s;
            f[Field::TrackNo].clear();
        } else {
            f[Field::Track] = TitleFromFileName(s);
            f[Field::TrackNo] = TrackNoFromFileName(s);
        }
    }
    // A shortcut's album is its folder's name, whatever the tag or the album setting gave.
    if (shortcut)
        f[Field::Album] = folders.source3;

    // The missing tag is named as the cause only where the tag was the chosen source. An album
    // left empty for another reason stays empty.
    if (f[Field::AlbumArtist].isEmpty())
        f[Field::AlbumArtist] = !has_tag && settings.AlbumArtistField == 1 ? QStringLiteral("! No ID3 Tag")
                                                                           : QStringLiteral("! No Album Artist");
    if (f[Field::Album].isEmpty() && !has_tag && settings.AlbumTitleField == 1)
        f[Field::Album] = QStringLiteral("! No ID3 Tag");
    if (f[Field::Track].isEmpty())
        f[Field::Track] = TitleFromFileName(name);
    // This has to come before the comparison below, so that both artists are compared in the form
    // the record stores.
    for (int n : {Field::AlbumArtist, Field::TrackArtist, Field::Album, Field::Track})
        f[n] = UnderscoresToBlanks(f[n]);
    // A track artist is kept only where it differs from the album artist; empty means "the same".
    if (f[Field::TrackArtist] == f[Field::AlbumArtist])
        f[Field::TrackArtist].clear();
    const QString& comma_artist = f[Field::TrackArtist].isEmpty() ? f[Field::AlbumArtist] : f[Field::TrackArtist];
    // Must be worked out before the swap below: comma_artist is a reference into f, and its text
    // changes with the swap.
    const bool swap_names = comma_artist.contains(QLatin1Char(','));
    f[Field::Categories] = context.services->MapID3ToVLGenre(info.Genre);
    // Without the test for a track artist, the swap would leave the album artist empty.
    if (context.track_artist_mode && !f[Field::TrackArtist].isEmpty())
        std::swap(f[Field::AlbumArtist], f[Field::TrackArtist]);

    static const QString kOneView = QStringLiteral("1") + QString(31, QLatin1Char('0'));
    // The views own nothing: f, info, path, found and id3_storage must stay alive and unchanged
    // from here until the copy loop is done.
    std::array<QStringView, RecordFieldCount + 1> v;
    // Every field gets a view of its f entry first, so one that is not set below is written as
    // empty.
    for (int n = 1; n <= RecordFieldCount; ++n)
        v[n] = f[n];
    QString id3_storage;
    v[Field::FileName] = path;
    v[Field::DbKey] = found.Field(2);
    v[Field::VolLabel] = found.Field(3);
    v[Field::DrvType] = found.Field(4);
    v[Field::Year] = info.Year;
    v[Field::Genre] = info.Genre;
    v[Field::BitRate] = info.BitRate;
    v[Field::SampleRate] = info.SampleRate;
    v[Field::Mode] = QStringView(info.ChannelMode).left(1);
    v[Field::Id3Ver] = NumberText(info.TagKind, id3_storage);
    v[Field::Vbr] = info.VbrMode == QLatin1String("VBR") ? QStringView(u"1") : QStringView();
    v[Field::SwapNames] = swap_names ? QStringView(u"1") : QStringView();
    v[Field::PlayTime] = info.PlayTime;
    v[Field::Exists] = v[Field::Online] = v[Field::ViewMark] = u"1";
    v[Field::LibraryViews] = kOneView;
    v[Field::EndTime] = u"-1";
    v[Field::Tempo] = v[Field::Loud] = u"m";
    v[Field::ArtFi] = v[Field::ArtLi] = v[Field::AlbFi] = v[Field::AlbLi] = u"-1";

    // Starts at the number of fields to count one TAB for each.
    qsizetype length = RecordFieldCount;
    for (int n = 1; n <= RecordFieldCount; ++n)
        length += v[n].size();
    // Room for the group ranges the sort writes into fields 6 to 9 in place
    // (four "-1" growing to row numbers), as a line read from the table has.
    QString line;
    line.reserve(length + kTextLineRoom);
    line.resize(length);
    // The loop writes through a raw pointer into a line sized exactly beforehand, so each value
    // must take up as many characters as its view holds. A change to the values after the length
    // is summed would break this.
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    for (int n = 1; n <= RecordFieldCount; ++n) {
        // A TAB inside a value would shift every field behind it, a CR or LF split the line.
        out = CopyBlankingFieldBreaks(v[n], out);
        *out++ = u'\t';
    }
    if (!WithinRecordLimit(line)) {
        LogIgnored(path);
        return {};
    }
    return line;
}
