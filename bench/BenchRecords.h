/*
 * Builds repeatable library records for timing: tab-separated lines with names made of random
 * syllables, grouped by artist and album, then shuffled. The generators have fixed seeds and start
 * afresh on each call, so one build gives the same lines for the same count, and timings of
 * separate runs can be compared.
 */
#pragma once
// The generated library records of the benchmarks.
#include "library/RecordFields.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>

namespace bench {

// Joins one to three syllables; bounded(3) gives 0 to 2, so the word is never empty and word[0]
// exists.
inline QString Word(QRandomGenerator& random) {
    static const char* const syllables[] = {"ka", "lo", "mi", "ra", "ven", "dor", "sil", "ta",
                                            "ne", "bru", "and", "el", "the", "sun", "ri", "os"};
    QString word;
    const int count = 1 + int(random.bounded(3));
    for (int i = 0; i < count; ++i)
        word += syllables[random.bounded(int(std::size(syllables)))];
    word[0] = word[0].toUpper();
    return word;
}

// Gives 1 to most words, as bounded(most) stops at most - 1.
inline QString Words(QRandomGenerator& random, int most) {
    QStringList words;
    const int count = 1 + int(random.bounded(most));
    for (int i = 0; i < count; ++i)
        words.append(Word(random));
    return words.join(' ');
}

// Albums of about 10 tracks by about 2,500 artists, every field filled as a
// scan fills it.
inline QStringList GenerateRecords(int count) {
    QRandomGenerator random(2026);
    QStringList artists;
    for (int i = 0; i < 2500; ++i)
        artists.append(Words(random, 3));
    QStringList records;
    records.reserve(count);
    while (records.size() < count) {
        const QString artist = artists[random.bounded(int(artists.size()))];
        const QString album = Words(random, 4);
        // 6 to 15 tracks; the loop's second test cuts the last album short, so the list ends at
        // exactly count.
        const int tracks = 6 + int(random.bounded(10));
        for (int track = 1; track <= tracks && records.size() < count; ++track) {
            const QString no = QString("%1").arg(track, 2, 10, QChar('0'));
            const QString title = Words(random, 5);
            const QString path = "/media/music/" + artist + "/" + album + "/" + no + " " + title + ".mp3";
            // Indexes count from 0; fields left unset stay empty but keep their tab.
            QStringList f(RecordFieldCount);
            f[0] = artist;
            f[1] = album;
            f[2] = no;
            f[3] = title;
            f[4] = "1";
            f[5] = f[6] = f[7] = f[8] = "-1";
            // The number grows by 7 with each record, so keys differ even where track and title
            // repeat: the third record, track 03 "Kalo Ven", gets 140000001403KALOVEN.
            f[9] = QString::number(1400000000 + records.size() * 7) + (no + title).toUpper().remove(' ');
            f[10] = "1" + QString(31, '0');
            f[11] = QString(5, '0') + "1" + QString(26, '0');
            f[12] = "m";
            f[13] = "m";
            f[16] = "1";
            f[17] = path;
            f[19] = QString::number(120000 + random.bounded(300000));
            f[20] = "1";
            f[22] = "-1";
            f[26] = "3";
            f[30] = QString::number(1960 + random.bounded(60));
            f[31] = "Rock";
            f[32] = Words(random, 6);
            f[35] = "MUSIC";
            f[48] = "192";
            f[50] = "44100";
            f[51] = "2";
            f[52] = "J";
            // join puts tabs only between fields; the added one ends the last field too.
            records.append(f.join('\t') + '\t');
        }
    }
    std::shuffle(records.begin(), records.end(), std::mt19937(7));
    return records;
}

} // namespace bench

inline constexpr int RecordCount = 100000;
using bench::GenerateRecords;
