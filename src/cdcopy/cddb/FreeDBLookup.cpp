/*
 * Drives a disc-title lookup between the CDDB client, the progress window and the CD copy window.
 * GetCDDBBtnClick opens the progress window and starts the client, whose signals then report
 * states and errors or offer matches; LookupFinished closes the window and applies the titles.
 * running_ blocks a second start, and choosing_ is true while the client waits for ChooseMatch.
 */
#include "cdcopy/cddb/FreeDBLookup.h"

#include "cdcopy/cddb/CddbDiscReader.h"
#include "cdcopy/cddb/FreeDBProgressView.h"
#include "cdcopy/cddb/FreeDBTitleTarget.h"
#include "library/TextHelpers.h"

namespace {

constexpr int kLookupTimeOut = 240000;  // the client keeps its longest, 65535 ms

int FindIgnoringCase(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

FreeDBLookup::FreeDBLookup(const CddbSettings& settings, CddbDiscReader& reader, FreeDBTitleTarget& target,
                           FreeDBProgressView& view, QObject* parent)
    : QObject(parent), target_(target), view_(view), reader_(reader) {
    client_.SetConnectTimeOut(65535);
    client_.SetAppName(QStringLiteral("Velorand"));
    client_.SetRevision(QStringLiteral("3.24"));
    client_.SetEmail(settings.email);
    client_.SetPort(settings.port);
    client_.SetServer(settings.server);
    // With this off and SelectMatch connected below, a list of matches comes to FreeDBSelectMatch;
    // otherwise the client would take its first row by itself.
    client_.SetUseFirstMatch(false);
    client_.SetCDReader(&reader);
    connect(&client_, &TMMCDDB::Error, this, &FreeDBLookup::FreeDBError);
    connect(&client_, &TMMCDDB::State, this, &FreeDBLookup::FreeDBState);
    connect(&client_, &TMMCDDB::SelectMatch, this, &FreeDBLookup::FreeDBSelectMatch);
    connect(&client_, &TMMCDDB::Finished, this, &FreeDBLookup::LookupFinished);
}

void FreeDBLookup::GetCDDBBtnClick() {
    if (running_ || target_.TrackRowCount() <= 0 || !reader_.DeviceReady())
        return;
    running_ = true;
    selection_done_ = true;
    // The window has to be open before the client starts, because the client emits State from
    // inside QueryAndClose.
    view_.OpenProgress(QStringLiteral("Connecting to ") + client_.Server());
    client_.SetConnectTimeOut(kLookupTimeOut);
    client_.QueryAndClose();
}

void FreeDBLookup::btnCancelClick() {
    client_.SetAborted(false);
}

void FreeDBLookup::FormClose() {
    // With the state row alone the close ends the lookup; over the match list it only
    // ends the wait for a choice, and the first disc is read.
    selection_done_ = true;
    if (!choosing_) {
        // The client ends its wait later, from the event loop, so LookupFinished does not run
        // inside this close handler.
        client_.SetAborted(true);
        return;
    }
    choosing_ = false;
    client_.ChooseMatch(0);
}

void FreeDBLookup::MatchSelected(int row) {
    if (!choosing_ || row < 0)
        return;
    // Cleared before ChooseMatch, which runs straight through to LookupFinished when the
    // connection is already gone.
    choosing_ = false;
    selection_done_ = true;
    view_.HideMatches();
    client_.ChooseMatch(row);
}

void FreeDBLookup::FreeDBSelectMatch(const CddbMatches& matches) {
    // A single match needs no choice. Answering inside the signal works because the client marks
    // itself as choosing before it emits.
    if (matches.size() < 2) {
        client_.ChooseMatch(0);
        return;
    }
    choosing_ = true;
    selection_done_ = false;
    view_.ShowMatches(matches);
}

void FreeDBLookup::FreeDBState(const QString& message) {
    view_.ShowState(message);
}

void FreeDBLookup::FreeDBError(const QString& message) {
    target_.DisplayDAEMessage(message.startsWith(QLatin1String("202"))
                                  ? QStringLiteral("CD Info not found on FreeDB database")
                                  : message);
}

void FreeDBLookup::LookupFinished() {
    running_ = false;
    choosing_ = false;
    selection_done_ = true;
    view_.CloseProgress();
    ApplyTitles();
}

void FreeDBLookup::ApplyTitles() {
    // The client empties its titles when a query starts, so an empty list means that this lookup
    // read none, and the window's fields stay as they are.
    const QStringList& titles = client_.TrackTitles;
    if (titles.isEmpty())
        return;
    // Said, so no failure of an earlier lookup stays in the status bar.
    target_.DisplayDAEMessage(QStringLiteral("CD Info found on FreeDB database"));
    if (!client_.DiscArtist.isEmpty())
        target_.SetAlbumArtist(SafeFileName(client_.DiscArtist));
    if (!client_.DiscAlbum.isEmpty())
        target_.SetAlbumTitle(SafeFileName(client_.DiscAlbum));
    // A category the genre box lacks gives -1, and the test below then tries "Other". An entry
    // without a category keeps a genre selected earlier.
    if (!client_.DiscCategory.isEmpty())
        target_.SelectGenre(FindIgnoringCase(target_.GenreNames(), client_.DiscCategory));
    if (target_.SelectedGenre() < 0)
        target_.SelectGenre(FindIgnoringCase(target_.GenreNames(), QStringLiteral("Other")));
    // The entry and the track list may differ in length: 12 titles for 10 rows fill those 10, and
    // 8 titles leave the last two rows as they were.
    const int rows = qMin(int(titles.size()), target_.TrackRowCount());
    for (int row = 0; row < rows; ++row) {
        target_.SetTrackTitle(row, SafeFileName(titles[row].trimmed()));
        target_.SetTrackArtist(row, QString());
    }
    target_.SetTitlesEdited();
}
