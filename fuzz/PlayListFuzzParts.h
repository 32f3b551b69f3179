#pragma once
// What the play-list fuzz targets share: a player with its two switches, a record
// line, and the fuzz input written to a file.
#include "library/RecordFields.h"
#include "player/PlayList.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

class FuzzPlayer : public PlayListPlayer {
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

// A record in view with the key and the given artist; every other field empty.
inline QString FuzzRecord(const QString& key, const QString& artist = {}) {
    QString line;
    for (int n = 1; n <= RecordFieldCount; ++n)
        line += (n == Field::DbKey ? key : n == Field::AlbumArtist ? artist : n == Field::ViewMark ? QStringLiteral("1") : QString()) + QLatin1Char('\t');
    return line;
}

inline void WriteFuzzFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}
