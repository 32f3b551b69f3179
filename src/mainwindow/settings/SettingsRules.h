#pragma once
// The settings window's rules that need no widget: the cross-fade sliders' bond, the
// buffer-size steps, the offline wait's arrows, the polled-drive list, the cache page's
// figures and the tool-tip boxes. Qt Core only.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

// Cross-fade: the fade-out never exceeds the lead time.
struct CrossFadeSliders {
    int before_end = 10000;
    int fade_out = 2500;
};
// BeforeEndSldr moved: a higher fade-out comes down to the new lead time.
CrossFadeSliders BeforeEndMoved(CrossFadeSliders sliders, int before_end);
// XFadeOutSldr moved: a lower lead time goes up to the new fade-out.
CrossFadeSliders FadeOutMoved(CrossFadeSliders sliders, int fade_out);

// The buffer-size arrows' steps 1 to 7, in kilobytes.
inline constexpr std::array<int, 7> BufferStepKilobytes{2, 4, 8, 12, 16, 24, 32};
// The step of a size in kilobytes: the first step not smaller than it (7 above 32).
int BufferStepOf(int kilobytes);

// The offline wait's arrows run 0 to 122: up to 120 that many seconds, above it 9999.
inline constexpr int OfflineWaitTopPosition = 122;
int OfflineWaitShown(int position);
// The arrows' position for a stored wait (at most 120).
int OfflineWaitPosition(int wait_seconds);
// One click: by 5 up to 60, by 10 above; held within 0..122.
int OfflineWaitStep(int position, bool up);

// The polled drives after a tick or clear: the ticked entries, in list order.
QStringList PolledDrivesOf(const QStringList& entries, const std::vector<bool>& ticked);

// Megabytes of 1048576 bytes with thousands separators, no decimals, and a blank.
QString MegabytesText(qint64 bytes);
// The cache size edit's unit: one megabyte of the edit is this many stored bytes, so the
// stored minimum of 100000000 bytes shows as the edit's minimum of 100.
inline constexpr qint64 CacheSizeUnit = 1000000;
inline constexpr int CacheSizeMinMb = 100;
inline constexpr int CacheSizeMaxMb = 100000;
int CacheSizeEditValue(qint64 bytes);

// The tool-tip boxes: clearing the general one clears the list one; ticking the list one
// ticks the general one.
struct HintBoxes {
    bool show_hints = true;
    bool show_list_hints = true;
};
HintBoxes HintsChanged(HintBoxes boxes, bool general, bool ticked);

// The normalisation scan's interval for the slider's position.
inline constexpr int ScanIntervalTop = 100;
inline int ScanIntervalOf(int position) { return ScanIntervalTop - position; }
