// fuzz-links: velorand_player
// Saved play lists ".vll" and dropped ".m3u" files come from the user, other players
// and older versions: any bytes must list, load and import without a crash, and a
// list written from what was read must read back the same.
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "library/ScriptedMessageDialog.h"
#include "platform/TextFile.h"
#include "player/M3uFile.h"
#include "player/PlayList.h"
#include "player/RandomSource.h"
#include "player/SavedPlayListFile.h"
#include "player/SavedPlayLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class Tracks : public PlayListTracks {
public:
    QString Artist(int) const override { return {}; }
    QString TrackNoAndTitle(int) const override { return {}; }
    qint64 TrimmedTime(int row) const override { return row % 2 ? 1000 : -2000; }
    int AvailabilityStatus(int) const override { return 1; }
    void CheckPreCache(int) override {}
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

class Host : public SavedPlayListsHost {
public:
    void ResetHistoryPosition() override {}
    void NextBtnClick() override {}
};

QString Record(const QString& key) {
    QString line;
    for (int n = 1; n <= RecordFieldCount; ++n)
        line += (n == 10 ? key : n == 17 ? QStringLiteral("1") : QString()) + QLatin1Char('\t');
    return line;
}

void WriteFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList paths = ParseM3u(bytes, QStringLiteral("/base"));
    for (const QString& path : paths)
        if (path.isEmpty()) std::abort();

    // What was read writes and reads back the same.
    QTemporaryDir folder;
    const QString vll = QDir(folder.path()).filePath(QStringLiteral("Fuzz.vll"));
    WriteFile(vll, data, size);
    const SavedPlayListContents read = ReadSavedPlayList(vll);
    QStringList keys;
    for (const QString& line : read.key_lines)
        if (!CleanKeyLine(line).isEmpty()) keys.append(CleanKeyLine(line));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("Copy.vll"));
    WriteSavedPlayList(copy, read.header, keys);
    const SavedPlayListContents again = ReadSavedPlayList(copy);
    if (!again.header_problem.isEmpty() || again.key_lines != keys || again.header.repeat != read.header.repeat ||
        again.header.shuffle != read.header.shuffle)
        std::abort();

    // The model lists, imports and loads it against a library of a few keys.
    WriteFile(QDir(folder.path()).filePath(QStringLiteral("Fuzz.m3u")), data, size);
    TempMessageStatusView view;
    LibraryDatabase db(view);
    db.Records().Lines() = {Record("1A"), Record("2B"), Record("3C")};
    db.State().DatabaseOpen = true;
    db.RebuildKeyIndex();
    Tracks tracks;
    Player player;
    Host host;
    ScriptedMessageDialog dialog;
    TwisterRandom random(1);
    PlayList list(db, tracks, player, folder.path());
    SavedPlayLists saved(db, list, tracks, player, host, dialog, random, folder.path());
    saved.GetSavedPlayLists();
    saved.LoadUserPlayList(QStringLiteral("Fuzz"));
    if (list.Count() > PlayListLimit) std::abort();
    return 0;
}
