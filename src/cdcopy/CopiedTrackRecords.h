#pragma once
// Library records of copied tracks: the window's database settings laid over the
// record the library's builder makes for the final file, and the library side that
// builds them and takes them in at the end of a run. Widget-free.
#include "library/TitleSources.h"

#include <QString>
#include <QStringList>

// The "Database Settings" page as the record of each track of the run takes it.
struct CopyRecordSettings {
    QString views;       // 32 characters "0"/"1", box order
    QString categories;  // 32 characters "0"/"1"
    QChar tempo = u'm';  // "s", "m", "f"
    QChar loud = u'm';   // "s", "m", "l"
    QString disc_id;     // the disc's section name in "CDPlayer.ini"
};

// Record field 26 for a track whose extraction peak was track_peak (0: unknown,
// taken as full scale): min(65536, 32767 / p * 16384), rounded half to even.
QString CopyVolumeField(int track_peak);

// The record line with fields 11, 12, 13, 14, 26, 30 and 48 set from the page;
// view 0 is always ticked.
QString ApplyCopyRecordSettings(const QString& line, const CopyRecordSettings& settings, int track_peak);

// The running library as the CD copy reaches it. User-interface thread.
class CopiedRecordsLibrary {
public:
    virtual ~CopiedRecordsLibrary() = default;
    // The library builder's record of a file; empty when it cannot be read.
    virtual QString FormatCopiedRecord(const QString& path, const TitleSources& sources) = 0;
    // Adds the records, sorts the library and re-checks the album artist's records.
    virtual void AddCopiedRecords(const QStringList& lines, const QString& album_artist) = 0;
};
