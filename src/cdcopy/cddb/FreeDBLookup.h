#pragma once
// The "Get Titles from Internet" lookup of the CD copy window: runs the CDDB client with
// the program's settings, shows its progress, lets the user pick among several discs,
// reports its errors and applies the titles found. User-interface thread only.
#include "cdcopy/cddb/CddbSettings.h"
#include "cdcopy/cddb/TMMCDDB.h"

#include <QObject>

class CddbDiscReader;
class FreeDBProgressView;
class FreeDBTitleTarget;

class FreeDBLookup : public QObject {
public:
    // The reader, the target and the view must outlive the lookup.
    FreeDBLookup(const CddbSettings& settings, CddbDiscReader& reader, FreeDBTitleTarget& target,
                 FreeDBProgressView& view, QObject* parent = nullptr);

    TMMCDDB& FreeDB() { return client_; }
    bool Running() const { return running_; }
    // False while the match list waits for a choice.
    bool SelectionDone() const { return selection_done_; }

    // The button: starts a lookup when the track list has rows and the drive is ready,
    // and none runs.
    void GetCDDBBtnClick();

    // The progress window's controls: "Abort", the window closing (also by the close box
    // and after "Abort"), a row of the match list selected.
    void btnCancelClick();
    void FormClose();
    void MatchSelected(int row);

    // The client's events.
    void FreeDBSelectMatch(const CddbMatches& matches);
    void FreeDBState(const QString& message);
    void FreeDBError(const QString& message);

private:
    void LookupFinished();
    void ApplyTitles();

    TMMCDDB client_;
    FreeDBTitleTarget& target_;
    FreeDBProgressView& view_;
    CddbDiscReader& reader_;
    bool running_ = false;
    bool choosing_ = false;
    bool selection_done_ = true;
};
