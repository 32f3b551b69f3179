// fuzz-links: velorand_player
// The restart list "Restart Playlist.vrl" and the play history "PlayHistory.vlh" are read
// back at the next start, whatever a crash or an editor left in them: any bytes must load,
// and what loaded must save and load again the same.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "player/PlayHistory.h"
#include "player/PlayList.h"
#include "player/TrackLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class Tracks : public PlayListTracks {
public:
    explicit Tracks(const LibraryDatabase& db) : db_(db) {}
    QString Artist(int row) const override { return GetField(db_.Records().At(row), 1); }
    QString TrackNoAndTitle(int row) const override { return GetField(db_.Records().At(row), 4); }
    qint64 TrimmedTime(int row) const override { return row % 2 ? 1000 : -2000; }
    int AvailabilityStatus(int row) const override { return row % 5; }
    void CheckPreCache(int) override {}

private:
    const LibraryDatabase& db_;
};

class Player : public PlayListPlayer {
public:
    bool RepeatOn() const override { return repeat; }
    bool ShuffleOn() const override { return shuffle; }
    void RepeatBtnClick() override { repeat = !repeat; }
    void ShuffleBtnClick() override { shuffle = !shuffle; }
    void StopPlayingCurrentTrack() override {}
    bool CrossFadeOn() const override { return false; }
    void StartXFade() override {}
    QString LoadedTrackKey() const override { return {}; }
    void LoadPlayerTitles(int) override {}
    bool repeat = false;
    bool shuffle = false;
};

// A record with the key and the given artist; every other field empty.
QString Record(const QString& key, const QString& artist) {
    QString line;
    for (int n = 1; n <= RecordFieldCount; ++n)
        line += (n == 10 ? key : n == 1 ? artist : n == 17 ? QStringLiteral("1") : QString()) + QLatin1Char('\t');
    return line;
}

void WriteFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QDir dir(folder.path());

    // The play history: at most its slots, each a trimmed line.
    const QString history_path = dir.filePath(QLatin1String(PlayHistoryFileName));
    WriteFile(history_path, data, size);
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
    db.Records().Lines() = {Record("1A", "One"), Record("2B", "Two"), Record("3C", "Three")};
    db.State().DatabaseOpen = true;
    db.RebuildKeyIndex();
    Tracks tracks(db);
    Player player;
    PlayList list(db, tracks, player, folder.path());
    WriteFile(list.RestartPlayListPath(), data, size);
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
