#pragma once

class TMMBitmapList;

// A control that draws from a bitmap list and is told of each change of it.
class TMMBitmapListObserver {
public:
    virtual ~TMMBitmapListObserver() = default;
    virtual void BitmapListChanged(TMMBitmapList& list) = 0;
};
