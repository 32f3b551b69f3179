#pragma once
// The disc id and the query line of the CDDB protocol, from a table of contents.
#include <QList>
#include <QString>

// A table of contents as the lookup needs it. Addresses are absolute disc addresses in
// frames (75 a second), so the first track usually starts at 150 (the 2-second lead-in).
struct CddbToc {
    struct Track {
        int start_frame = 0;
        int length_frames = 0;
        bool audio = true;
    };
    QList<Track> tracks;
};

// The sum of the decimal digits of a number (of its magnitude when negative).
int DigitSum(int number);

struct CddbDiscIdResult {
    QString disc_id;      // eight upper-case hexadecimal digits
    int track_count = 0;
    bool audio_only = false;  // the table holds an audio track
};

// Every track counts, data tracks too: the servers compute a disc's id over the whole
// table, so an enhanced or mixed-mode disc is found only that way.
CddbDiscIdResult ComputeCddbDiscId(const CddbToc& toc);

// "cddb query", the id, the count, the start of every track and the tracks' length in
// whole seconds; no line end.
QString BuildCddbQuery(const CddbToc& toc, const QString& disc_id, int track_count);
