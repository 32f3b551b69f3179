/*
 * Decides which records belong to a library view and builds the artist and album tree from them. A
 * load first settles the computed flags and the row order, then tests every row and stores the
 * result as its view mark, and last walks the group ranges to find the groups that hold a marked
 * row. The nodes refer to rows by number, so they hold only while the table order stays the same.
 * The toggle and the artist swap edit the same records directly and leave reloading the view to
 * the caller.
 */
#include "library/LibraryViews.h"

#include "library/BusySlot.h"
#include "library/RecordFields.h"
#include "platform/LargeBuffer.h"
#include "platform/ParallelParts.h"

#include <algorithm>

namespace {

// Rows per part when the tests of a view load run on several cores.
constexpr qsizetype kTestPart = 4096;

// A row that holds its mark already is left as it is, without a new line.
void SetViewMark(LibraryDatabase& db, int row, bool passes) {
    const QLatin1StringView mark(passes ? "1" : "0");
    if (RawFieldView(db.Records().At(row), Field::ViewMark) != mark)
        db.SetRecordField(row, QString(mark), Field::ViewMark);
}

// A group range field (6 to 9) of a row as a row number within lo..hi;
// anything else gives fallback, so a damaged range never loops or leaves the table.
int RangeField(const LibraryRecords& records, int row, int n, int lo, int hi, int fallback) {
    const std::optional<qint64> value = ParseIntField(FieldView(records.At(row), n));
    // The range is checked on the 64-bit value, so a huge number falls back before it could be cut
    // down to an int.
    if (!value || *value < lo || *value > hi)
        return fallback;
    return int(*value);
}

// Callers pass the first row of an album group, so that row's album name decides for the whole
// group.
bool IsAlbumNode(const QString& line) {
    const QStringView album = FieldView(line, Field::Album);
    return !album.isEmpty() && album != QLatin1String("! No Album Name");
}

}  // namespace

bool FlagSet(QStringView flags, int index) {
    return index >= 0 && index < flags.size() && flags[index] == QLatin1Char('1');
}

// Flags "01" with index 3 and c "1" are first padded to "0100" and then become "0101". The index
// must not be negative: only the upper end is guarded.
QString WithFlag(const QString& flags, int index, QChar c) {
    QString result = flags;
    if (result.size() <= index)
        result += QString(index + 1 - result.size(), QLatin1Char('0'));
    result[index] = c;
    return result;
}

bool IsComputedView(const QString& name) {
    const QString upper = name.toUpper();
    return upper == QLatin1String("NO CATG.") || upper == QLatin1String("NO GENRE");
}

void MarkNoCategoryView(LibraryDatabase& db, int v) {
    LibraryRecords& records = db.Records();
    for (int row = 0; row < records.Count(); ++row) {
        const bool no_category = !FieldView(records.At(row), Field::Categories).contains(QLatin1Char('1'));
        const QString views = GetField(records.At(row), Field::LibraryViews);
        // Written in both directions, so a record that has gained a category since the last load
        // leaves the view.
        db.SetRecordField(row, WithFlag(views, v, no_category ? QLatin1Char('1') : QLatin1Char('0')),
                          Field::LibraryViews);
    }
}

bool AnyTrackInView(const LibraryRecords& records, int first, int last, bool view_edit_mode) {
    if (view_edit_mode)
        return true;
    // After clamping, a range with first beyond last runs no loop and gives false.
    first = std::max(first, 0);
    last = std::min(last, records.Count() - 1);
    for (int row = first; row <= last; ++row)
        if (FieldView(records.At(row), Field::ViewMark) == QLatin1String("1"))
            return true;
    return false;
}

std::optional<LoadedView> LoadView(LibraryDatabase& db, int v, bool view_edit_mode,
                                   LibraryFilterSettings& filter) {
    BusySlot busy;
    LibraryChangeState& state = db.State();
    // Cleared ahead of the empty-table return, so a pending reload counts as done even when there
    // are no records.
    state.ViewReloadPending = false;
    if (db.Records().IsEmpty())
        return std::nullopt;
    if (v >= 0 && v < db.ViewNames().size() && IsComputedView(db.ViewNames()[v]))
        MarkNoCategoryView(db, v);
    // Marks and nodes below go by row number, so the order must be settled before the first test.
    db.SortDatabase();

    LoadedView view;
    const LibraryRecords& records = db.Records();
    const int count = records.Count();
    if (filter.ReplaceView || filter.AddToView) {
        // The test changes the rows it passes or fails: one after another.
        for (int row = 0; row < count; ++row) {
            const bool passes = TestTrack(db, row, v, filter) == TrackPasses;
            SetViewMark(db, row, passes);
            view.tracks += passes;
        }
    } else {
        // The tests only read the rows: made in parts at once, then each
        // mark that differs is set.
        enum : unsigned char { Fails = 0, Passes = 1, MarkDiffers = 2 };
        // One byte per row: each part writes only its own elements, so the parts need no lock.
        LargeArray<unsigned char> results(count);
        RunInParts(count, kTestPart, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype row = begin; row < end; ++row) {
                FetchLineAhead(records.Lines(), row, end);
                const bool passes = TestTrack(db, int(row), v, filter) == TrackPasses;
                const QLatin1StringView mark(passes ? "1" : "0");
                // A passing row still marked "0" gives 1 | 2 = 3 and is rewritten below; one
                // already marked "1" gives 1 and is only counted.
                results[row] = (passes ? Passes : Fails) |
                               (RawFieldView(records.At(int(row)), Field::ViewMark) != mark ? MarkDiffers : 0);
            }
        });
        for (int row = 0; row < count; ++row) {
            if (results[row] & MarkDiffers)
                SetViewMark(db, row, results[row] & Passes);
            view.tracks += results[row] & Passes;
        }
    }
    // The tests above still set the marks; edit mode changes only the count and, below, which
    // groups are shown.
    if (view_edit_mode)
        view.tracks = count;

    // An artist at row 0 whose range ends at 9, with named albums ending at 4 and 9, gives nodes
    // (0,0), (1,0) and (1,5) if both hold marked rows; the next artist starts at 10.
    for (int artist = 0; artist < count;) {
        const int artist_last = RangeField(records, artist, Field::ArtLi, artist, count - 1, artist);
        if (AnyTrackInView(records, artist, artist_last, view_edit_mode)) {
            view.nodes.append(ViewNode{0, artist});
            ++view.artists;
            for (int album = artist; album <= artist_last;) {
                // Bounded by the artist's last row, so a damaged album range cannot run into the
                // next artist; it then counts as a single row.
                const int album_last = RangeField(records, album, Field::AlbLi, album, artist_last, album);
                if (IsAlbumNode(records.At(album)) &&
                    AnyTrackInView(records, album, album_last, view_edit_mode)) {
                    view.nodes.append(ViewNode{1, album});
                    ++view.albums;
                }
                album = album_last + 1;
            }
        }
        artist = artist_last + 1;
    }

    // Both requests apply to one load only; left set, they would be carried out again at the next.
    if (filter.ReplaceView || filter.AddToView) {
        state.SaveCountdown = SaveDelaySeconds;
        filter.ReplaceView = false;
        filter.AddToView = false;
        filter.FilterOn = false;
        view.filter_switched_off = true;
    }
    return view;
}

bool ToggleTrackSelectedStatus(LibraryDatabase& db, int row, int v) {
    if (row < 0 || row >= db.Records().Count())
        return false;
    // A reference into the table, so everything needed from the line is read before the write that
    // may replace it.
    const QString& line = db.Records().At(row);
    // The view mark alone decides, so mark and view flag agree afterwards even if they differed
    // before.
    const bool enter = FieldView(line, Field::ViewMark) != QLatin1String("1");
    const QChar flag = enter ? QLatin1Char('1') : QLatin1Char('0');
    db.SetRecordField(row, WithFlag(GetField(line, Field::LibraryViews), v, flag), Field::LibraryViews);
    db.SetRecordField(row, QString(flag), Field::ViewMark);
    return enter;
}

void SwapArtistsInDB(LibraryDatabase& db) {
    BusySlot busy;
    LibraryRecords& records = db.Records();
    for (int row = 0; row < records.Count(); ++row) {
        const QString track_artist = GetField(records.At(row), Field::TrackArtist);
        // Without a track artist there is nothing to swap in, and the album artist would be lost
        // from its field.
        if (track_artist.isEmpty())
            continue;
        const QString album_artist = GetField(records.At(row), Field::AlbumArtist);
        // Field 16 first: a record that the length limit keeps from taking
        // the album artist there keeps both artists as they were.
        if (db.SetRecordField(row, album_artist, Field::TrackArtist) || album_artist == track_artist)
            db.SetRecordField(row, track_artist, Field::AlbumArtist);
    }
}

bool SetTrackArtistMode(LibraryDatabase& db, bool track_artist_mode) {
    LibraryChangeState& state = db.State();
    // The swap is its own reverse, so running it again for the mode already set would put the
    // artists back the wrong way round.
    if (state.TrackArtistMode == track_artist_mode)
        return false;
    SwapArtistsInDB(db);
    state.TrackArtistMode = track_artist_mode;
    // Field 1 now holds other names, so the old order and group ranges no longer fit; the sort in
    // the next LoadView takes up the request.
    state.SortRequested = true;
    db.StatusView().ShowArtistMode();
    return true;
}

void DisplayEditDisabledMessage(LibraryStatusView& view) {
    view.ShowTempMessage(QStringLiteral("Library Panel Editing is disabled on the\r"
                                        "\"Settings => Enable / Disable\" Panel"),
                         4, 0, MsgAlign::Centre, InfoMsg);
}
