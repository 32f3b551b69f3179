#pragma once
// The player's model parts on the deck rig, joined as the main window joins them: an open
// library database, the play list, the next-track choice, the two decks on the null device
// with the cross-fade, the loader and the transport. Player is the play list's view of
// the transport. The event log goes to the scratch folder.
#include "DeckRig.h"
#include "PlayListFakes.h"
#include "PlayerFakes.h"
#include "library/EventLog.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "player/CrossFade.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"
#include "player/TrackLoader.h"
#include "player/Transport.h"
#include "support/ScratchDir.h"

template <class Player>
struct PlayerParts {
    PlayerParts()
        : db(status_view), volumes(db), tracks(db), list(db, tracks, player, dir.path()), random(3),
          choice(db, volumes, list, player, state, settings, host, random),
          xfade(rig.decks, rig.output, volume, settings),
          loader(db, settings, state, choice.History, rig.decks, rig.output, display, cache),
          transport(state, settings, db, list, choice, rig.decks, xfade, loader, rig.output, volume, display) {
        db.State().DatabaseOpen = true;
        EventLogPath = dir.file("EventLog.txt");
    }
    ~PlayerParts() { EventLogPath.clear(); }

    ScratchDir dir;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    LibraryVolumes volumes;
    FakeTracks tracks;
    Player player;
    PlayList list;
    MainSettings settings;
    PlayerState state;
    NoWaitHost host;
    TwisterRandom random;
    NextTrackChoice choice;
    DeckRig rig;
    FakeDeckVolume volume;
    FakePlayerDisplay display;
    NoTrackCache cache;
    CrossFade xfade;
    TrackLoader loader;
    Transport transport;
};
