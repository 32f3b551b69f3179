// Times the play list on a view of 20,000 records: adding the whole view to an
// empty play list, then 20,000 shuffled next-track choices, each marking its
// line playing as the player does.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "library/TrackAvailability.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int RecordCount = 20000;

// Answers the play list's questions straight from the records, taking the row as the record's
// index. It keeps only a reference, so the database must outlive it.
class Tracks : public PlayListTracks {
public:
    explicit Tracks(const LibraryDatabase& db) : db_(db) {}
    QString Artist(int row) const override { return db_.Records().GetField(row, Field::AlbumArtist); }
    // Pads the track number to two places and leaves longer ones whole: record 6 gives "07  Title
    // 6".
    QString TrackNoAndTitle(int row) const override {
        return db_.Records().GetField(row, Field::TrackNo).rightJustified(2, '0') + "  "
               + db_.Records().GetField(row, Field::Track);
    }
    qint64 TrimmedTime(int row) const override { return db_.Records().GetIntField(row, Field::PlayTime); }
    int AvailabilityStatus(int row) const override { return TrackAvailabilityStatus(db_.Records(), row); }
    void CheckPreCache(int) override {}

private:
    const LibraryDatabase& db_;
};

// Gives fixed answers: shuffle on, repeat and cross-fade off, no track loaded. The actions do
// nothing, so no playback work enters the timing.
class Player : public PlayListPlayer {
public:
    bool RepeatOn() const override { return false; }
    bool ShuffleOn() const override { return true; }
    void RepeatBtnClick() override {}
    void ShuffleBtnClick() override {}
    void StopPlayingCurrentTrack() override {}
    bool CrossFadeOn() const override { return false; }
    void StartXFade() override {}
    QString LoadedTrackKey() const override { return {}; }
    void LoadPlayerTitles(int) override {}
};

// Refuses nothing and waits for nothing: the play list is enabled, every record may be cached, and
// the waiting calls return at once.
class Host : public NextTrackHost {
public:
    void WaitWithMessages(int) override {}
    void ShowShortMessage(ShortMessage) override {}
    bool PlayListEnabled() const override { return true; }
    bool OkToCache(int) const override { return true; }
    void CacheFileWaiting(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TempMessageStatusView view;
    LibraryDatabase db(view);
    db.State().DatabaseOpen = true;
    for (int i = 0; i < RecordCount; ++i) {
        const QString n = QString::number(i);
        QString line;
        // Each value is appended to the line, so the fields must come in order, counted from 1;
        // those without a case stay empty but still get their tab.
        for (int field = 1; field <= RecordFieldCount; ++field) {
            switch (field) {
            // Twelve tracks make an album and ten albums an artist: record 125 is Artist 1, Album
            // 10, track 6.
            case Field::AlbumArtist: line += "Artist " + QString::number(i / 120); break;
            case Field::Album: line += "Album " + QString::number(i / 12); break;
            case Field::TrackNo: line += QString::number(i % 12 + 1); break;
            case Field::Track: line += "Title " + n; break;
            case Field::DbKey: line += QString("K%1").arg(i, 8, 10, QChar('0')); break;
            case Field::ViewMark: line += "1"; break;
            case Field::FileName: line += "/music/" + n + ".mp3"; break;
            // With i below 20000 the times run from 180000 to 199999, each different.
            case Field::PlayTime: line += QString::number(180000 + i % 90000); break;
            case Field::Online: line += "1"; break;
            case Field::DrvType: line += "3"; break;
            case Field::VolLabel: line += "disk"; break;
            default: break;
            }
            line += '\t';
        }
        db.Records().Append(line);
    }
    // Built once, after the last append, so that the index covers every record.
    db.RebuildKeyIndex();

    Tracks tracks(db);
    Player player;
    // As locals, these are destroyed in reverse order: the choice goes before the list it was
    // given, and the list before the tracks, the player and the database.
    PlayList list(db, tracks, player, folder.path());
    LibraryVolumes volumes(db);
    PlayerState state;
    MainSettings settings;
    Host host;
    TwisterRandom random(1);
    NextTrackChoice choice(db, volumes, list, player, state, settings, host, random);

    QElapsedTimer timer;
    timer.start();
    // The third argument is the last row, 19999, not the number of rows; the count returned is
    // printed beside RecordCount for comparison.
    const int added = list.AddItemsToPlayList("View", 0, RecordCount - 1, 0);
    const qint64 add_ms = timer.elapsed();

    timer.restart();
    int chosen = 0;
    for (int i = 0; i < RecordCount; ++i) {
        // The order matters: the old playing mark is cleared, the next line is chosen, and only
        // then is that line marked. All three steps are timed, as they recur for every track.
        choice.ClearPLPlayingIcon();
        const int line = choice.NextTrackFromPlaylist();
        // A negative line means that no track was chosen; the loop then ends early, and the
        // printed count falls below 20000.
        if (line < 0) break;
        list.SetState(line, PlayingState);
        ++chosen;
    }
    const qint64 pick_ms = timer.elapsed();

    std::printf("play list: %d records of a %d-record view added in %lld ms (target < 1000 ms)\n", added,
                RecordCount, static_cast<long long>(add_ms));
    std::printf("play list: %d shuffled next tracks chosen in %lld ms (target < 1000 ms)\n", chosen,
                static_cast<long long>(pick_ms));
    return 0;
}
