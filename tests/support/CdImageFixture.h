#pragma once
// A small BIN/CUE disc image made in code: audio tracks of given lengths whose samples follow
// a known pattern (CdImageSample), and a cue sheet with optional CD-Text.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct CdImageTrack {
    int frames = 75;  // length, at 75 frames a second
    QString title;    // CD-Text title; none when empty
    bool data = false;  // a data track (mode 1, raw 2352-byte sectors)
};

struct CdImageSpec {
    std::vector<CdImageTrack> tracks;
    QString album_title;  // CD-Text of the disc; none when both are empty
    QString album_performer;
};

// Sample i (interleaved left/right) of frame f from the disc's first audio byte on.
inline int16_t CdImageSample(int frame, int i) {
    return static_cast<int16_t>((frame * 1176 + i) * 37 % 60000 - 30000);
}

// Writes folder/name.bin and folder/name.cue; returns the cue's path.
inline QString WriteCdImage(const QString& folder, const QString& name, const CdImageSpec& layout) {
    QByteArray bin;
    int frame = 0;
    QStringList cue;
    if (!layout.album_performer.isEmpty())
        cue << QStringLiteral("PERFORMER \"%1\"").arg(layout.album_performer);
    if (!layout.album_title.isEmpty())
        cue << QStringLiteral("TITLE \"%1\"").arg(layout.album_title);
    cue << QStringLiteral("FILE \"%1.bin\" BINARY").arg(name);
    for (size_t t = 0; t < layout.tracks.size(); ++t) {
        cue << QStringLiteral("  TRACK %1 %2")
                   .arg(t + 1, 2, 10, QChar('0'))
                   .arg(layout.tracks[t].data ? QStringLiteral("MODE1/2352") : QStringLiteral("AUDIO"));
        if (!layout.tracks[t].title.isEmpty())
            cue << QStringLiteral("    TITLE \"%1\"").arg(layout.tracks[t].title);
        cue << QStringLiteral("    INDEX 01 %1:%2:%3")
                   .arg(frame / 4500, 2, 10, QChar('0'))
                   .arg(frame / 75 % 60, 2, 10, QChar('0'))
                   .arg(frame % 75, 2, 10, QChar('0'));
        for (int f = 0; f < layout.tracks[t].frames; ++f, ++frame)
            for (int i = 0; i < 1176; ++i) {
                const auto sample = static_cast<uint16_t>(CdImageSample(frame, i));
                bin.append(static_cast<char>(sample & 0xFF));
                bin.append(static_cast<char>(sample >> 8));
            }
    }
    QFile bin_file(folder + "/" + name + ".bin");
    if (bin_file.open(QIODevice::WriteOnly))
        bin_file.write(bin);
    const QString cue_path = folder + "/" + name + ".cue";
    QFile cue_file(cue_path);
    if (cue_file.open(QIODevice::WriteOnly))
        cue_file.write((cue.join("\r\n") + "\r\n").toUtf8());
    return cue_path;
}
