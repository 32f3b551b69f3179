#pragma once
// What a disc-title lookup asks of its progress window.
#include "cdcopy/cddb/CddbParse.h"

#include <QString>

class FreeDBProgressView {
public:
    virtual ~FreeDBProgressView() = default;
    // Makes and shows the window with only its state row; the other windows take no
    // input until CloseProgress.
    virtual void OpenProgress(const QString& caption) = 0;
    // Nothing when the window is gone.
    virtual void ShowState(const QString& text) = 0;
    // Grows the window to list the matches (artist, album), none selected.
    virtual void ShowMatches(const CddbMatches& matches) = 0;
    virtual void HideMatches() = 0;
    // Frees the window and gives the input back to the window that was active.
    virtual void CloseProgress() = 0;
};
