#pragma once
#include <stdexcept>

// A bitmap-list stream that cannot be read: wrong signature, a length that
// runs past the data or a block limit, a corrupt codec block or a bitmap
// file that does not decode. The text is always "Invalid BitmapList stream".
class BitmapListStreamError : public std::runtime_error {
public:
    BitmapListStreamError() : std::runtime_error("Invalid BitmapList stream") {}
};
