#pragma once
// The window side of the disc-title lookup: owns the lookup and makes its progress window
// for each run, with the CD copy window as owner. User-interface thread only.
#include "cdcopy/cddb/FreeDBLookup.h"
#include "cdcopy/cddb/FreeDBProgressView.h"

#include <QPointer>

class TFreeDBProgress;
class QWidget;

class FreeDBProgressWindow : public FreeDBProgressView {
public:
    // owner may be null; the reader and the target must outlive this object.
    FreeDBProgressWindow(QWidget* owner, const CddbSettings& settings, CddbDiscReader& reader,
                         FreeDBTitleTarget& target);
    ~FreeDBProgressWindow() override;

    FreeDBLookup& Lookup() { return lookup_; }
    // The progress window while a lookup runs; null otherwise.
    TFreeDBProgress* Progress() const { return progress_.data(); }

    void OpenProgress(const QString& caption) override;
    void ShowState(const QString& text) override;
    void ShowMatches(const CddbMatches& matches) override;
    void HideMatches() override;
    void CloseProgress() override;

private:
    QWidget* owner_;
    FreeDBLookup lookup_;
    QPointer<TFreeDBProgress> progress_;
    QPointer<QWidget> was_active_;
};
