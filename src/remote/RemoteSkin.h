#pragma once
// The remote's own ten bitmaps, drawn at start into a compressed bitmap list:
//   0 panel 97 x 115, 1 previous, 2 play, 3 next, 4 stop, 5 pause (29 x 23 each),
//   6 slider thumb 9 x 21, 7 slider track 82 x 21, 8 send light idle, 9 sending (21 x 11).
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <memory>

enum RemoteBitmap {
    PanelBitmap = 0,
    PrevBitmap = 1,
    PlayBitmap = 2,
    NextBitmap = 3,
    StopBitmap = 4,
    PauseBitmap = 5,
    ThumbBitmap = 6,
    TrackBitmap = 7,
    LightIdleBitmap = 8,
    LightSendingBitmap = 9,
    RemoteBitmapCount = 10,
};

std::unique_ptr<TMMBitmapList> MakeRemoteBitmapList();
