#pragma once
// The small always-on-top window of a disc-title lookup: an activity gauge, the state text
// and "Abort"; it grows to list the discs when the server offers several. Made for each
// lookup by FreeDBProgressWindow. User-interface thread only.
#include "cdcopy/cddb/CddbParse.h"

#include <QDialog>
#include <QTimer>

class FreeDBLookup;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Client heights: the state row alone, and with the match list.
inline constexpr int kFreeDBProgressRowHeight = 32;
inline constexpr int kFreeDBProgressListHeight = 155;

class TFreeDBProgress : public QDialog {
public:
    TFreeDBProgress(QWidget* owner, FreeDBLookup& lookup);

    QProgressBar* Gauge;
    QLabel* Label1;
    QPushButton* btnCancel;
    QLabel* MoreThanOneLbl;
    QTreeWidget* lvFreeDBAlbums;
    QTimer Timer;

    void FormCreate(const QString& caption);
    // One step of the activity gauge: from 5 up to 100 in steps of 5, then again.
    void TimerTimer();
    void btnCancelClick();
    void ShowMatches(const CddbMatches& matches);
    void HideMatches();

    // Escape presses "Abort".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetClientHeight(int height);

    FreeDBLookup& lookup_;
};
