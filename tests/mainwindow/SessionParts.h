/*
 * Builds a player session over a scratch library filled with generated tones, so that a test can
 * run playback without the main window. ListTones writes the sound files and their library
 * records, rebuilds the key index and fills the play list; Play then advances the rig and the
 * session's timer handler together. The database, settings, decks and volume are shared members
 * that the session is constructed on, so a test can change or inspect them beside it.
 */
#pragma once
// The player put together on the real decks and null device and driven by its own player
// timer; Volume is the deck volume its fades go through.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "mainwindow/PlayerSession.h"
#include "player/DeckRig.h"
#include "player/MainSettings.h"
#include "player/PlayListFakes.h"
#include "player/PlayerFakes.h"
#include "player/RandomSource.h"
#include "support/QuietRun.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <initializer_list>
#include <utility>

template <typename Volume>
struct SessionParts {
    // Whatever the chosen Volume needs is forwarded to its constructor, so the one template serves
    // volumes with different arguments.
    template <typename... VolumeArgs>
    explicit SessionParts(VolumeArgs&&... volume_args)
        : db(status_view), volumes(db), tracks(db), random(5), volume(std::forward<VolumeArgs>(volume_args)...),
          session(db, volumes, settings, tracks, host, random, rig.decks, rig.output, volume, display, cache,
                  dir.path(), run) {
        db.State().DatabaseOpen = true;
    }

    // A play list of tones, one track each ("k0", "k1", ...), of the given length.
    void ListTones(std::initializer_list<double> tones, int seconds) {
        int i = 0;
        for (const double hz : tones) {
            // The key counts from zero on every call, so a second call would append records under
            // keys already used.
            const QString key = QString("k%1").arg(i++);
            db.Records().Append(RecordLine({{Field::AlbumArtist, "Artist"},
                                            {Field::Album, "Album"},
                                            {Field::Track, key},
                                            {Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, WriteTone(dir.file(key + ".wav"), hz, seconds)},
                                            {Field::PlayTime, QString::number(seconds * 1000)},
                                            {Field::DrvType, "3"}}));
        }
        // Keys are looked up through the index, so it is rebuilt once the records are in and
        // before the play list asks for them.
        db.RebuildKeyIndex();
        // The range is inclusive: three tones leave i at 3 and add 0 to 2.
        session.List.AddItemsToPlayList("", 0, i - 1, 0);
        session.List.ResetPlayList();
    }
    void Play(int ms) {
        rig.Play(ms, 100, [this] { session.Timers.HiTimerTimer(); });
    }

    ScratchDir dir;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    LibraryVolumes volumes;
    FakeTracks tracks;
    MainSettings settings;
    NoWaitHost host;
    TwisterRandom random;
    DeckRig rig;
    Volume volume;
    FakePlayerDisplay display;
    NoTrackCache cache;
    QuietRun run;
    // Declared last because members are built in declaration order and the session's constructor
    // takes the ones above.
    PlayerSession session;
};
