// fuzz-links: velorand_player velorand_testdoubles
// Saved play lists ".vll" and dropped ".m3u" files come from the user, other players
// and older versions: any bytes must list, load and import without a crash, and a
// list written from what was read must read back the same.
#include "PlayListFuzzParts.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "platform/TextFile.h"
#include "player/M3uFile.h"
#include "player/PlayList.h"
#include "player/RandomSource.h"
#include "player/SavedPlayListFile.h"
#include "player/SavedPlayLists.h"

#include <QDir>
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

class Host : public SavedPlayListsHost {
public:
    void ResetHistoryPosition() override {}
    void NextBtnClick() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList paths = ParseM3u(bytes, QStringLiteral("/base"));
    for (const QString& path : paths)
        if (path.isEmpty()) std::abort();

    // What was read writes and reads back the same.
    QTemporaryDir folder;
    const QString vll = QDir(folder.path()).filePath(QStringLiteral("Fuzz.vll"));
    WriteFuzzFile(vll, data, size);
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
    WriteFuzzFile(QDir(folder.path()).filePath(QStringLiteral("Fuzz.m3u")), data, size);
    TempMessageStatusView view;
    LibraryDatabase db(view);
    db.Records().Lines() = {FuzzRecord("1A"), FuzzRecord("2B"), FuzzRecord("3C")};
    db.State().DatabaseOpen = true;
    db.RebuildKeyIndex();
    Tracks tracks;
    FuzzPlayer player;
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
