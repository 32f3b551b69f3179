#include "library/FormatRec.h"

#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "library/id3v1/TrackTag.h"
#include "platform/ShellLink.h"
#include "platform/TextFile.h"

#include <QStringList>

#include <utility>

namespace {

QString LastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ParentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

bool EndsInCD(const QString& name) {
    return name.endsWith(QLatin1String(".CD"), Qt::CaseInsensitive);
}

QString WithoutCD(const QString& name) {
    QString cut = name.left(name.size() - 3);
    while (cut.endsWith(QLatin1Char(' ')))
        cut.chop(1);
    return cut;
}

// The file name without folder and extension, trimmed.
QString BareFileName(const QString& path, bool shortcut) {
    QString name = LastComponent(path);
    name.chop(shortcut ? 8 : 4);
    return name.trimmed();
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
    const qsizetype p = delimiter1.isEmpty() ? -1 : name.indexOf(delimiter1);
    const qsizetype from = p < 0 ? 0 : p + delimiter1.size();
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
    const QString folder = ParentOf(path);
    const QString above = ParentOf(folder);
    FolderSources sources;
    sources.source3 = LastComponent(folder);
    sources.source2 = LastComponent(above);
    if (EndsInCD(sources.source3))
        sources.source3 = WithoutCD(sources.source3);
    if (EndsInCD(sources.source2)) {
        sources.source3 = WithoutCD(sources.source2).trimmed() + QLatin1String(" -- ") + sources.source3;
        sources.source2 = LastComponent(ParentOf(above));
    }
    return sources;
}

void LogFormatting(const QString& path) {
    WriteEventLog(QLatin1String("Formatting information for : \t") + path, false);
}

void LogIgnored(const QString& path) {
    WriteEventLog(QStringLiteral("File \"%1\" ignored.").arg(path));
}

QString FormatRec(const QString& found_line, const FormatRecContext& context) {
    const QString path = GetField(found_line, 1);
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

    QStringList f(RecordFieldCount + 1); // f[n] is field n; f[0] unused
    f[Field::FileName] = path;
    f[Field::DbKey] = GetField(found_line, 2);
    f[Field::VolLabel] = GetField(found_line, 3);
    f[Field::DrvType] = GetField(found_line, 4);
    f[Field::Year] = info.Year;
    f[Field::Genre] = info.Genre;
    f[Field::TrackNo] = info.TrackNo;
    f[Field::Comment] = info.Comment;
    f[Field::BitRate] = info.BitRate;
    f[Field::SampleRate] = info.SampleRate;
    f[Field::Mode] = info.ChannelMode.left(1);
    f[Field::Id3Ver] = QString::number(info.TagKind);
    f[Field::Vbr] = info.VbrMode == QLatin1String("VBR") ? QStringLiteral("1") : QString();

    if (settings.AlbumArtistField > 1) {
        f[Field::AlbumArtist] = source(settings.AlbumArtistField);
    } else if (info.Comment.startsWith(QLatin1Char('@'))) {
        // "@Album Artist@comment": the album artist travels in the comment.
        const QString rest = info.Comment.mid(1);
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
        if (s.left(8) == info.Title.left(8)) {
            f[Field::Track] = s;
            f[Field::TrackNo].clear();
        } else {
            f[Field::Track] = TitleFromFileName(s);
            f[Field::TrackNo] = TrackNoFromFileName(s);
        }
    }
    if (shortcut)
        f[Field::Album] = folders.source3;

    if (f[Field::AlbumArtist].isEmpty())
        f[Field::AlbumArtist] = !has_tag && settings.AlbumArtistField == 1 ? QStringLiteral("! No ID3 Tag")
                                                                           : QStringLiteral("! No Album Artist");
    if (f[Field::Album].isEmpty() && !has_tag && settings.AlbumTitleField == 1)
        f[Field::Album] = QStringLiteral("! No ID3 Tag");
    if (f[Field::Track].isEmpty())
        f[Field::Track] = TitleFromFileName(name);
    for (int n : {Field::AlbumArtist, Field::TrackArtist, Field::Album, Field::Track})
        f[n] = UnderscoresToBlanks(f[n]);
    if (f[Field::TrackArtist] == f[Field::AlbumArtist])
        f[Field::TrackArtist].clear();
    const QString& comma_artist = f[Field::TrackArtist].isEmpty() ? f[Field::AlbumArtist] : f[Field::TrackArtist];
    f[Field::SwapNames] = comma_artist.contains(QLatin1Char(',')) ? QStringLiteral("1") : QString();

    f[Field::PlayTime] = info.PlayTime;
    f[Field::Exists] = f[Field::Online] = QStringLiteral("1");
    f[Field::LibraryViews] = QStringLiteral("1") + QString(31, QLatin1Char('0'));
    f[Field::EndTime] = QStringLiteral("-1");
    f[Field::Tempo] = f[Field::Loud] = QStringLiteral("m");
    f[Field::ArtFi] = f[Field::ArtLi] = f[Field::AlbFi] = f[Field::AlbLi] = QStringLiteral("-1");
    f[Field::Categories] = context.services->MapID3ToVLGenre(info.Genre);
    if (context.track_artist_mode && !f[Field::TrackArtist].isEmpty())
        std::swap(f[Field::AlbumArtist], f[Field::TrackArtist]);
    f[Field::ViewMark] = QStringLiteral("1");

    qsizetype length = RecordFieldCount;
    for (int n = 1; n <= RecordFieldCount; ++n)
        length += std::as_const(f)[n].size();
    // Room for the group ranges the sort writes into fields 6 to 9 in place
    // (four "-1" growing to row numbers), as a line read from the table has.
    QString line;
    line.reserve(length + kTextLineRoom);
    for (int n = 1; n <= RecordFieldCount; ++n) {
        // A TAB inside a value would shift every field behind it, a CR or LF split the line.
        const QString& value = std::as_const(f)[n];
        if (HoldsFieldBreak(value))
            line += FieldBreaksToBlanks(value);
        else
            line += value;
        line += QLatin1Char('\t');
    }
    if (!WithinRecordLimit(line)) {
        LogIgnored(path);
        return {};
    }
    return line;
}
