// fuzz-links: velorand_player
// The restart list "Restart Playlist.vrl" and the play history "PlayHistory.vlh" are read
// back at the next start, whatever a crash or an editor left in them: any bytes must load,
// and what loaded must save and load again the same.
#include "PlayListFuzzParts.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "player/PlayHistory.h"
#include "player/PlayList.h"
#include "player/TrackLoader.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class Tracks : public PlayListTracks {
public:
    explicit Tracks(const LibraryDatabase& db) : db_(db) {}
    QString Artist(int row) const override { return GetField(db_.Records().At(row), Field::AlbumArtist); }
    QString TrackNoAndTitle(int row) const override { return GetField(db_.Records().At(row), Field::Track); }
    qint64 TrimmedTime(int row) const override { return row % 2 ? 1000 : -2000; }
    int AvailabilityStatus(int row) const override { return row % 5; }
    void CheckPreCache(int) override {}

private:
    const LibraryDatabase& db_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QDir dir(folder.path());

    // The play history: at most its slots, each a trimmed line.
    const QString history_path = dir.filePath(QLatin1String(PlayHistoryFileName));
    WriteFuzzFile(history_path, data, size);
    // What one load and save makes of the bytes, a second load and save keeps.
    PlayHistory history;
    LoadPlayHistory(history_path, history);
    SavePlayHistory(history_path, history);
    LoadPlayHistory(history_path, history);
    SavePlayHistory(history_path, history);
    PlayHistory again;
    LoadPlayHistory(history_path, again);
    if (again.Slots != history.Slots)
        std::abort();

    // The restart list, against a library of a few keys it may name.
    TempMessageStatusView view;
    LibraryDatabase db(view);
    db.Records().Lines() = {FuzzRecord("1A", "One"), FuzzRecord("2B", "Two"), FuzzRecord("3C", "Three")};
    db.State().DatabaseOpen = true;
    db.RebuildKeyIndex();
    Tracks tracks(db);
    FuzzPlayer player;
    PlayList list(db, tracks, player, folder.path());
    WriteFuzzFile(list.RestartPlayListPath(), data, size);
    list.ResumePlaying();
    if (list.Count() > 20000)
        std::abort();
    if (list.Count() > 0) {
        list.SaveCurrentPlayList();
        PlayList once(db, tracks, player, folder.path());
        once.ResumePlaying();
        if (once.Count() > 0) {
            once.SaveCurrentPlayList();
            PlayList twice(db, tracks, player, folder.path());
            twice.ResumePlaying();
            if (twice.Count() != once.Count())
                std::abort();
        }
    }
    return 0;
}
