/*
 * Edits the shared fields of all tracks of an artist, an album or the whole library at once.
 * LoadFormData fixes the mode and row range and has Summarise fold the rows into one summary, in
 * which "2" marks a setting that differs between rows. UpdateAAInfo compares the edited summary
 * with the loaded one, may ask, and passes each row to ApplyToRecord, which leaves settings marked
 * "2" alone. LoadFormData must therefore run before UpdateAAInfo, as loaded_, mode_ and the range
 * come from it.
 */
#include "library/ArtistAlbumEdit.h"

#include "library/BusySlot.h"
#include "library/RecordFields.h"

#include <algorithm>

namespace {

constexpr int kMaskLength = 32;

// A letter's place is its button's place in the three-character pattern. Pattern and TickedLetter
// both rely on this order.
const QString kTempoLetters = QStringLiteral("smf");
const QString kLoudnessLetters = QStringLiteral("sml");

// Folds one value into a combined pattern: equal characters stay, others become "2".
void Combine(QString& combined, const QString& value, bool first) {
    // Both texts must have the same length, which Mask (32) and Pattern (3) ensure. Folding "100"
    // with "010" gives "220"; a "2" stays, since single values hold only "0" and "1".
    if (first) {
        combined = value;
        return;
    }
    for (qsizetype i = 0; i < combined.size(); ++i)
        if (combined[i] != value[i])
            combined[i] = QLatin1Char('2');
}

QString Mask(QStringView field) {
    // Short or empty fields are filled with "0" and long ones cut, so every mask has exactly 32
    // characters of "0" or "1".
    QString mask = field.left(kMaskLength).toString();
    mask = mask.leftJustified(kMaskLength, QLatin1Char('0'));
    for (QChar& c : mask)
        if (c != QLatin1Char('1'))
            c = QLatin1Char('0');
    return mask;
}

QString Pattern(QStringView field, const QString& letters) {
    QString pattern = QStringLiteral("000");
    // Only a single letter counts, in either case: "M" among "smf" gives "010". An empty or
    // unknown field ticks nothing.
    const qsizetype at = field.size() == 1 ? letters.indexOf(field[0].toLower()) : -1;
    if (at >= 0)
        pattern[at] = QLatin1Char('1');
    return pattern;
}

// The letter of the one ticked button, or nothing.
QString TickedLetter(const QString& pattern, const QString& letters) {
    // Mixed patterns such as "220" and empty ones such as "000" give no letter, so the caller
    // leaves the record's value alone.
    if (pattern.size() != 3 || pattern.count(QLatin1Char('1')) != 1)
        return {};
    return QString(letters[pattern.indexOf(QLatin1Char('1'))]);
}

}  // namespace

ArtistAlbumEdit::ArtistAlbumEdit(LibraryDatabase& db, MessageDialog& dialog, const AATreeModel& tree, Hooks hooks)
    : db_(db), dialog_(dialog), tree_(tree), hooks_(std::move(hooks)) {}

AASummary ArtistAlbumEdit::Summarise(const LibraryRecords& records, int first, int last) {
    AASummary summary;
    first = std::max(first, 0);
    last = std::min(last, records.Count() - 1);
    for (int row = first; row <= last; ++row) {
        const RecordFieldScan scan(records.At(row));
        const bool is_first = row == first;
        const QStringView swap = scan.Field(Field::SwapNames);
        // An empty swap field counts as "0", so rows with "" and "0" do not look mixed.
        const QString swap_value = swap.isEmpty() ? QStringLiteral("0") : swap.toString();
        if (is_first)
            summary.swap = swap_value;
        else if (summary.swap != swap_value)
            summary.swap = QStringLiteral("2");
        Combine(summary.views, Mask(scan.Field(Field::LibraryViews)), is_first);
        Combine(summary.categories, Mask(scan.Field(Field::Categories)), is_first);
        Combine(summary.tempo, Pattern(scan.Field(Field::Tempo), kTempoLetters), is_first);
        Combine(summary.loudness, Pattern(scan.Field(Field::Loud), kLoudnessLetters), is_first);
        // When years differ the summary holds MixedYear. Left untouched it equals the loaded
        // value, so ApplyToRecord keeps each row's own year.
        const QString year = scan.Field(Field::Year).toString();
        if (is_first)
            summary.year = year;
        else if (summary.year != year)
            summary.year = QString::fromLatin1(MixedYear);
    }
    // A value other than "0" or "1", even one shared by all rows, becomes "2" and is then not
    // written back.
    if (summary.swap.isEmpty())
        summary.swap = QStringLiteral("0");
    else if (summary.swap != QLatin1String("0") && summary.swap != QLatin1String("1"))
        summary.swap = QStringLiteral("2");
    return summary;
}

bool ArtistAlbumEdit::LoadFormData() {
    const LibraryRecords& records = db_.Records();
    // The request is used up here and goes before the clicked node, so the next load looks at the
    // tree again.
    if (WholeLibraryRequested) {
        WholeLibraryRequested = false;
        mode_ = AAEditMode::WholeLibrary;
        first_ = 0;
        last_ = records.Count() - 1;
        loaded_ = Summarise(records, first_, last_);
        return records.Count() > 0;
    }
    if (ClickedTreeNode < 0 || ClickedTreeNode >= tree_.Count())
        return false;
    const AANodeData node = tree_.GetNodeData(ClickedTreeNode);
    // GetNodeData clamps a bad row, but the names below are read from the node's own row, so that
    // row is checked separately.
    const int row = tree_.Node(ClickedTreeNode).row;
    if (row < 0 || row >= records.Count())
        return false;
    mode_ = node.level == 0 ? AAEditMode::Artist : AAEditMode::Album;
    first_ = node.first;
    last_ = node.last;
    loaded_ = Summarise(records, first_, last_);
    loaded_.artist = records.GetField(row, Field::AlbumArtist);
    if (mode_ == AAEditMode::Album)
        loaded_.album = records.GetField(row, Field::Album);
    return true;
}

QString ArtistAlbumEdit::Caption() const {
    switch (mode_) {
    case AAEditMode::WholeLibrary: return QStringLiteral("DB Info for all Tracks");
    case AAEditMode::Album: return QStringLiteral("DB Info for Album : ") + loaded_.album;
    case AAEditMode::Artist: break;
    }
    return QStringLiteral("DB Info for Artist : ") + loaded_.artist;
}

bool ArtistAlbumEdit::Changed(const AASummary& edited) const {
    // Names count only where the mode can change them: the artist for an artist or album, the
    // album name for an album alone.
    if (mode_ != AAEditMode::WholeLibrary && edited.artist != loaded_.artist)
        return true;
    if (mode_ == AAEditMode::Album && edited.album != loaded_.album)
        return true;
    return edited.swap != loaded_.swap || edited.views != loaded_.views || edited.categories != loaded_.categories ||
           edited.tempo != loaded_.tempo || edited.loudness != loaded_.loudness || edited.year != loaded_.year;
}

bool ArtistAlbumEdit::UpdateAAInfo(AASummary edited, bool ask) {
    // An empty name box keeps the names.
    edited.artist = edited.artist.trimmed();
    edited.album = edited.album.trimmed();
    // An empty artist box restores both names, so an album name typed beside it is dropped as
    // well.
    if (mode_ == AAEditMode::WholeLibrary || edited.artist.isEmpty()) {
        edited.artist = loaded_.artist;
        edited.album = loaded_.album;
    } else if (mode_ != AAEditMode::Album || edited.album.isEmpty()) {
        edited.album = loaded_.album;
    }
    // Replaced before the comparison, so that Changed and the records see the same text and a name
    // cannot split into two fields.
    if (HoldsFieldBreak(edited.artist) || HoldsFieldBreak(edited.album) || HoldsFieldBreak(edited.year)) {
        edited.artist = FieldBreaksToBlanks(edited.artist);
        edited.album = FieldBreaksToBlanks(edited.album);
        edited.year = FieldBreaksToBlanks(edited.year);
    }
    // Nothing differs, so no question is asked and no record is touched.
    if (!Changed(edited))
        return false;
    if (ask) {
        const QString text = (mode_ == AAEditMode::WholeLibrary
                                  ? QStringLiteral("Changes made on this panel will be applied to all the tracks in "
                                                   "the total Database !!!")
                                  : QStringLiteral("Changes made on this panel will be applied to all the tracks of "
                                                   "this Artist or Album !!!")) +
                             QStringLiteral("\rApply changes ?");
        const int answer = dialog_.ShowMessageDialog(text, MsgAlign::Left, DialogConfirm, ButtonYes | ButtonNo,
                                                     AAApplyDialogSlot, true);
        // Any answer but Yes or OK leaves the records and loaded_ unchanged.
        if (answer != DialogYes && answer != DialogOk)
            return false;
    }
    {
        // The block ends the life of busy once the rows are written, before the display hooks run.
        BusySlot busy;
        const int current_view = hooks_.CurrentView ? hooks_.CurrentView() : 0;
        // The range dates from LoadFormData, so it is limited again to the table's present size.
        const int last = std::min(last_, db_.Records().Count() - 1);
        for (int row = std::max(first_, 0); row <= last; ++row)
            ApplyToRecord(row, edited, current_view);
    }
    // The applied values become the new basis, so a second call with the same input finds no
    // change and returns false.
    loaded_ = edited;
    if (hooks_.RedrawAATreeView)
        hooks_.RedrawAATreeView();
    if (hooks_.RefreshPlayListDisplay)
        hooks_.RefreshPlayListDisplay();
    const int loaded = hooks_.LoadedTrackRecord ? hooks_.LoadedTrackRecord() : -1;
    // The player's titles are reloaded only if its track lies in the edited range; -1 for no track
    // never does, as first_ is not negative.
    if (loaded >= first_ && loaded <= last_ && hooks_.LoadPlayerTitles)
        hooks_.LoadPlayerTitles(loaded);
    return true;
}

void ArtistAlbumEdit::ApplyToRecord(int row, const AASummary& edited, int current_view) {
    // Reads the record at each call, so it returns values already written earlier in this method.
    const auto field = [this, row](int n) { return db_.Records().GetField(row, n); };
    // Keeps the album artist of a record whose artist is renamed while shown by track artist.
    if (db_.State().TrackArtistMode && field(Field::TrackArtist).isEmpty())
        db_.SetRecordField(row, field(Field::AlbumArtist), Field::TrackArtist);
    if (mode_ != AAEditMode::WholeLibrary) {
        // Must follow the copy into TrackArtist above, which would otherwise store the new name
        // instead of the old one.
        if (edited.artist != loaded_.artist)
            db_.SetRecordField(row, edited.artist, Field::AlbumArtist);
        // "2" means the rows differ and the user made no choice, so each row keeps its own
        // setting.
        if (edited.swap != QLatin1String("2"))
            db_.SetRecordField(row, edited.swap, Field::SwapNames);
    }
    if (mode_ == AAEditMode::Album && edited.album != loaded_.album)
        db_.SetRecordField(row, edited.album, Field::Album);
    // Both fields are 32-place masks treated alike; only the view mask can change which rows the
    // current view contains, hence the reload flag.
    for (const auto& [n, wanted, reload] : {std::tuple{Field::LibraryViews, &edited.views, true},
                                            std::tuple{Field::Categories, &edited.categories, false}}) {
        const QString old = field(n);
        QString mask = Mask(old);
        bool changed = false;
        for (int i = 0; i < kMaskLength && i < wanted->size(); ++i) {
            const QChar c = (*wanted)[i];
            // With the record at "100..." and "210..." wanted, place 0 is left alone and place 1
            // is set, giving "110...". Only real differences count as a change.
            if (c == QLatin1Char('2') || c == mask[i])
                continue;
            mask[i] = c;
            changed = true;
            // A reload is requested only when the place of the view now shown changes; other views
            // do not affect the rows on display.
            if (reload && i == current_view)
                db_.State().ViewReloadPending = true;
        }
        // Characters past the 32nd are put back unchanged, since the mask covers only the first
        // 32.
        if (changed)
            db_.SetRecordField(row, mask + old.mid(kMaskLength), n);
    }
    // The letter is written in lower case, and only if exactly one button is ticked; the same goes
    // for loudness below.
    const QString tempo = TickedLetter(edited.tempo, kTempoLetters);
    if (!tempo.isEmpty())
        db_.SetRecordField(row, tempo, Field::Tempo);
    const QString loudness = TickedLetter(edited.loudness, kLoudnessLetters);
    if (!loudness.isEmpty())
        db_.SetRecordField(row, loudness, Field::Loud);
    if (edited.year != loaded_.year)
        db_.SetRecordField(row, edited.year, Field::Year);
}

int ArtistAlbumEdit::StepNode(int step) const {
    // Returns the neighbouring node without moving ClickedTreeNode. Steps count all nodes, also
    // albums of collapsed artists; past either end, or with no node clicked, the result is -1.
    const int next = ClickedTreeNode + step;
    return ClickedTreeNode >= 0 && next >= 0 && next < tree_.Count() ? next : -1;
}
