/*
 * Builds the ordered list of columns and, alongside it, the reverse lookup from record field to
 * entry number. LoadXLA empties both and refills them through AddToXLA, so the order of its calls
 * is the numbering of the entries. Entry numbers count from 1 while the array counts from 0, which
 * leaves 0 free to mean that a field has no entry.
 */
#include "library/ColumnTable.h"

#include "library/RecordFields.h"

void ColumnTable::AddToXLA(int field, int width, const QString& caption) {
    if (used_ >= ColumnTableSize)
        return;
    entries_[size_t(used_)] = TXLARec{field, width, caption};
    ++used_;
    // used_ is already raised, so it is the new entry's number counted from 1. If a field is added
    // twice, the lookup keeps the first entry.
    if (field >= 1 && field <= ColumnTableSize && entry_of_field_[size_t(field)] == 0)
        entry_of_field_[size_t(field)] = used_;
}

void ColumnTable::LoadXLA() {
    entries_ = {};
    entry_of_field_ = {};
    used_ = 0;
    struct Standard {
        int field;
        int width;
        const char* caption;
    };
    static const Standard standard[] = {
        {Field::AlbumArtist, 120, "Album Artist"},
        {Field::TrackArtist, 120, "Track Artist"},
        {Field::SwapNames, 60, "Swap Names"},
        {Field::Album, 180, "Album"},
        {Field::TrackNo, 50, "Track No"},
        {Field::Track, 180, "Track"},
        {Field::Comment, 180, "Comment"},
        {Field::Id3Ver, 40, "ID3Ver"},
        {Field::Genre, 90, "Genre"},
        {Field::Year, 50, "Year"},
        {Field::Mode, 40, "Mode"},
        {Field::SampleRate, 60, "SampleRate"},
        {Field::BitRate, 40, "BitRate"},
        {Field::Vbr, 30, "VBR"},
        {Field::StartTime, 65, "Start Time"},
        {Field::FadeInDur, 65, "Fade-In Dur"},
        {Field::EndTime, 65, "End Time"},
        {Field::FadeOutDur, 65, "Fade-Out Dur"},
        {Field::PlayTime, 65, "Play Time"},
        {Field::NtStat, 40, "NTStat"},
        {Field::Volume, 40, "Volume"},
        {Field::Pitch, 30, "Pitch"},
    };
    for (const auto& entry : standard)
        AddToXLA(entry.field, entry.width, QString::fromLatin1(entry.caption));
    // Eq1 to Eq10 become entries 23 to 32, after the 22 above. Band 10 uses Field::Eq1 + 9, so the
    // ten field numbers must be consecutive.
    for (int band = 1; band <= 10; ++band)
        AddToXLA(Field::Eq1 - 1 + band, 25, QStringLiteral("Eq%1").arg(band));
    // These become entries 33 to 49. The last two, AlbFI and AlbLI, are the ones without a
    // spreadsheet column, so a new entry placed before them would shift that limit.
    static const Standard rest[] = {
        {Field::LibraryViews, 200, "Library Views"},
        {Field::Categories, 200, "Categories"},
        {Field::Tempo, 40, "Tempo"},
        {Field::Loud, 40, "Loud"},
        {Field::VolLabel, 80, "Vol Label"},
        {Field::DrvType, 50, "Drv Type"},
        {Field::FileName, 420, "File Name"},
        {Field::Online, 50, "Online"},
        {Field::Exists, 50, "Exists"},
        {Field::CdId, 60, "CDID"},
        {Field::DbKey, 110, "DB Key"},
        {Field::CacheDt, 60, "Cache D/t"},
        {Field::CacheFs, 60, "Cache F/s"},
        {Field::ArtFi, 40, "ArtFI"},
        {Field::ArtLi, 40, "ArtLI"},
        {Field::AlbFi, 40, "AlbFI"},
        {Field::AlbLi, 40, "AlbLI"},
    };
    for (const auto& entry : rest)
        AddToXLA(entry.field, entry.width, QString::fromLatin1(entry.caption));
}

const TXLARec& ColumnTable::Entry(int i) const {
    // Static, so the returned reference stays valid after the call.
    static const TXLARec empty;
    return i >= 1 && i <= ColumnTableSize ? entries_[size_t(i - 1)] : empty;
}

int ColumnTable::EntryOfField(int n) const {
    return n >= 1 && n <= ColumnTableSize ? entry_of_field_[size_t(n)] : 0;
}

const ColumnTable& ColumnTable::Standard() {
    // The language runs this initialiser once, even when several threads make the first call
    // together.
    static const ColumnTable table = [] {
        ColumnTable t;
        t.LoadXLA();
        return t;
    }();
    return table;
}
