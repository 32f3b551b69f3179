#pragma once
// Fixtures shared by the tests of the main window and the run: a sound card's mixer and
// a library record of one playable track.
#include "library/RecordFields.h"
#include "support/FakeSoundMixer.h"
#include "support/RecordLine.h"

#include <QString>

// The mixer's speakers destination and its wave-out line in Card's layout.
inline constexpr int kSpeakers = 1;
inline constexpr int kWaveLine = 1;

// A recording destination first, then the speakers with a CD line and the wave-out line.
inline FakeSoundMixer::FakeMixer Card(LineLevel master, LineLevel wave) {
    using Dest = FakeSoundMixer::FakeDestination;
    return {"Card",
            {Dest{{"Recording", 7}, {0, 0}, {}},
             Dest{{"Speakers", SoundMixer::kSpeakers},
                  master,
                  {{{"CD", SoundMixer::kSourceCompactDisc}, {1000, 1000}},
                   {{"Wave", SoundMixer::kSourceWaveOut}, wave}}}}};
}

// A track of artist "Ana" on the album "Morning", online on a fixed drive; views holds
// field 11 and volume field 36 (empty: none).
inline QString TrackLine(const QString& title, const QString& key, const QString& path,
                         const QString& views = "1" + QString(31, '0'), const QString& volume = {}) {
    return RecordLine({{Field::AlbumArtist, "Ana"},
                       {Field::Album, "Morning"},
                       {Field::TrackNo, "01"},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::ArtFi, "0"},
                       {Field::ArtLi, "1"},
                       {Field::AlbFi, "0"},
                       {Field::AlbLi, "1"},
                       {Field::DbKey, key},
                       {Field::LibraryViews, views},
                       {Field::Categories, QString(32, '0')},
                       {Field::ViewMark, "1"},
                       {Field::FileName, path},
                       {Field::PlayTime, "3000"},
                       {Field::Online, "1"},
                       {Field::EndTime, "-1"},
                       {Field::DrvType, "3"},
                       {Field::VolLabel, volume}});
}
