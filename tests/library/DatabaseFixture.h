#pragma once
// Builders for record lines and database files, and a status view that
// records what the library shows.
#include "library/LibraryStatusView.h"
#include "support/RecordLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

// A current record: album artist, album, track number, title and key, in
// view 0 and field 17 "1"; group fields 6-9 as given.
QString TrackRecord(const QString& artist, const QString& album, const QString& track_no,
                    const QString& title, const QString& key, int first_artist = -1,
                    int last_artist = -1, int first_album = -1, int last_album = -1);

// "DBV021" (or the given version word), the mode letter, "View Names", the
// names and "End", each followed by a TAB.
QString HeaderLine(const QString& version = "DBV021", const QString& mode = "a",
                   const QStringList& view_names = {});

// The lines joined by CR LF, each ended by one, as UTF-8.
QByteArray FileBytes(const QStringList& lines);

// The messages of the event log's lines (the header part cut off).
QStringList LoggedMessages(const QString& log_path);

class RecordingStatusView : public LibraryStatusView {
public:
    // "led RRGGBB", "show <text>", "error <text>" (ErrorMsg colour), "clear",
    // "names", "mode", in call order.
    QStringList events;

    void SetLibraryStatusLED(Rgb colour) override;
    void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                         Rgb colour) override;
    void ClearTempMessage() override { events.append("clear"); }
    void ShowViewNames() override { events.append("names"); }
    void ShowArtistMode() override { events.append("mode"); }
};
