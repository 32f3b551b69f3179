/*
 * Stateless arithmetic between the settings window's controls and the values behind them. Structs
 * come in by value and go back changed, so a caller must put the result back into its controls.
 * The form's arrow boxes step through BufferStepOf and OfflineWaitStep.
 */
#include "mainwindow/settings/SettingsRules.h"

#include <QLocale>

#include <algorithm>

CrossFadeSliders BeforeEndMoved(CrossFadeSliders sliders, int before_end) {
    sliders.before_end = before_end;
    sliders.fade_out = std::min(sliders.fade_out, before_end);
    return sliders;
}

CrossFadeSliders FadeOutMoved(CrossFadeSliders sliders, int fade_out) {
    sliders.fade_out = fade_out;
    sliders.before_end = std::max(sliders.before_end, fade_out);
    return sliders;
}

int BufferStepOf(int kilobytes) {
    // Relies on the steps rising: 10 passes 2, 4 and 8, stops at 12 and gives step 4.
    for (std::size_t i = 0; i < BufferStepKilobytes.size(); ++i)
        if (BufferStepKilobytes[i] >= kilobytes)
            return int(i) + 1;
    return int(BufferStepKilobytes.size());
}

int OfflineWaitShown(int position) { return position <= 120 ? std::max(0, position) : 9999; }

int OfflineWaitPosition(int wait_seconds) { return std::clamp(wait_seconds, 0, 120); }

int OfflineWaitStep(int position, bool up) {
    int next = 0;
    if (up)
        next = position + (position < 60 ? 5 : 10);
    else
        next = position - (position <= 60 ? 5 : 10);
    // 120 up makes 130, held at 122, which OfflineWaitShown turns into 9999.
    return std::clamp(next, 0, OfflineWaitTopPosition);
}

QStringList PolledDrivesOf(const QStringList& entries, const std::vector<bool>& ticked) {
    QStringList drives;
    // An entry beyond the end of ticked counts as not ticked.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (std::size_t(i) < ticked.size() && ticked[std::size_t(i)])
            drives.append(entries[i]);
    return drives;
}

QString MegabytesText(qint64 bytes) {
    const qint64 mb = std::max<qint64>(0, bytes) / 1048576;
    QLocale locale(QLocale::English);
    return locale.toString(mb) + QLatin1Char(' ');
}

int CacheSizeEditValue(qint64 bytes) {
    // Clamped while still 64 bits wide, so a huge byte count cannot wrap in the int.
    return int(std::clamp<qint64>(bytes / CacheSizeUnit, CacheSizeMinMb, CacheSizeMaxMb));
}

HintBoxes HintsChanged(HintBoxes boxes, bool general, bool ticked) {
    if (general) {
        boxes.show_hints = ticked;
        if (!ticked)
            boxes.show_list_hints = false;
    } else {
        boxes.show_list_hints = ticked;
        if (ticked)
            boxes.show_hints = true;
    }
    return boxes;
}
