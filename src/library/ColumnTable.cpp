#include "library/ColumnTable.h"

void ColumnTable::AddToXLA(int field, int width, const QString& caption) {
    if (used_ >= ColumnTableSize)
        return;
    entries_[size_t(used_)] = TXLARec{field, width, caption};
    ++used_;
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
        {1, 120, "Album Artist"}, {16, 120, "Track Artist"}, {15, 60, "Swap Names"}, {2, 180, "Album"},
        {3, 50, "Track No"},      {4, 180, "Track"},         {33, 180, "Comment"},   {52, 40, "ID3Ver"},
        {32, 90, "Genre"},        {31, 50, "Year"},          {53, 40, "Mode"},       {51, 60, "SampleRate"},
        {49, 40, "BitRate"},      {50, 30, "VBR"},           {22, 65, "Start Time"}, {24, 65, "Fade-In Dur"},
        {23, 65, "End Time"},     {25, 65, "Fade-Out Dur"},  {20, 65, "Play Time"},  {30, 40, "NTStat"},
        {26, 40, "Volume"},       {35, 30, "Pitch"},
    };
    for (const auto& entry : standard)
        AddToXLA(entry.field, entry.width, QString::fromLatin1(entry.caption));
    for (int band = 1; band <= 10; ++band)
        AddToXLA(36 + band, 25, QStringLiteral("Eq%1").arg(band));
    static const Standard rest[] = {
        {11, 200, "Library Views"}, {12, 200, "Categories"}, {13, 40, "Tempo"},    {14, 40, "Loud"},
        {36, 80, "Vol Label"},      {27, 50, "Drv Type"},    {18, 420, "File Name"}, {21, 50, "Online"},
        {5, 50, "Exists"},          {48, 60, "CDID"},        {10, 110, "DB Key"},  {34, 60, "Cache D/t"},
        {47, 60, "Cache F/s"},      {6, 40, "ArtFI"},        {7, 40, "ArtLI"},     {8, 40, "AlbFI"},
        {9, 40, "AlbLI"},
    };
    for (const auto& entry : rest)
        AddToXLA(entry.field, entry.width, QString::fromLatin1(entry.caption));
}

const TXLARec& ColumnTable::Entry(int i) const {
    static const TXLARec empty;
    return i >= 1 && i <= ColumnTableSize ? entries_[size_t(i - 1)] : empty;
}

int ColumnTable::EntryOfField(int n) const {
    return n >= 1 && n <= ColumnTableSize ? entry_of_field_[size_t(n)] : 0;
}

const ColumnTable& ColumnTable::Standard() {
    static const ColumnTable table = [] {
        ColumnTable t;
        t.LoadXLA();
        return t;
    }();
    return table;
}
