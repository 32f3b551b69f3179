#pragma once
// Fakes of what the play list and the next-track choice ask of the library
// views, the player and the window.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "player/PlayList.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <initializer_list>
#include <map>
#include <utility>

// Record facts from the fields alone: status by key from a table (default 1),
// trimmed when field 23 holds an end.
class FakeTracks : public PlayListTracks {
public:
    explicit FakeTracks(const LibraryDatabase& db) : db_(db) {}
    std::map<QString, int> status;
    QStringList precache_checks;

    QString Artist(int row) const override { return Field(row, Field::AlbumArtist); }
    QString TrackNoAndTitle(int row) const override {
        return Field(row, Field::TrackNo).rightJustified(2, '0') + "  " + Field(row, Field::Track);
    }
    qint64 TrimmedTime(int row) const override {
        const QString end = Field(row, Field::EndTime);
        return end.isEmpty() ? Field(row, Field::PlayTime).toLongLong() : -end.toLongLong();
    }
    int AvailabilityStatus(int row) const override {
        const auto it = status.find(Field(row, Field::DbKey));
        return it == status.end() ? 1 : it->second;
    }
    void CheckPreCache(int row) override { precache_checks.append(Field(row, Field::DbKey)); }

private:
    QString Field(int row, int n) const { return GetField(db_.Records().At(row), n); }
    const LibraryDatabase& db_;
};

class FakePlayer : public PlayListPlayer {
public:
    bool repeat = false;
    bool shuffle = false;
    bool cross_fade = false;
    int stops = 0;
    int cross_fades = 0;
    QString loaded_key;

    bool RepeatOn() const override { return repeat; }
    bool ShuffleOn() const override { return shuffle; }
    void RepeatBtnClick() override { repeat = !repeat; }
    void ShuffleBtnClick() override { shuffle = !shuffle; }
    void StopPlayingCurrentTrack() override { ++stops; }
    bool CrossFadeOn() const override { return cross_fade; }
    void StartXFade() override { ++cross_fades; }
    QString LoadedTrackKey() const override { return loaded_key; }
    void LoadPlayerTitles(int record) override { titles.append(record); }

    // The records whose titles were shown, in call order.
    QList<int> titles;
};

// A play list on an open, empty library with the fakes above, kept in a scratch folder.
struct PlayListRig {
    PlayListRig() : db(status_view), tracks(db), list(db, tracks, player, scratch.path()) {
        db.State().DatabaseOpen = true;
    }
    void ExpectNumberedFromOne() const {
        for (int i = 0; i < list.Count(); ++i)
            ASSERT_EQ(list.Entries()[i].seq_no, QString::number(i + 1)) << "line " << i;
    }

    ScratchDir scratch;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    FakeTracks tracks;
    FakePlayer player;
    PlayList list;
};
