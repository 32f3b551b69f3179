#pragma once
#include "library/id3v1/GenreLists.h"
#include "platform/TextFile.h"

namespace fixtures {

// The shipped ID3v1 genre list in ID3GenreNames for the object's lifetime.
class ShippedGenres {
public:
    ShippedGenres() : saved_(ID3GenreNames) { ID3GenreNames = ReadTextLines(VELORAND_DATA "/ID3V1GenreList.txt"); }
    ~ShippedGenres() { ID3GenreNames = saved_; }

private:
    QStringList saved_;
};

} // namespace fixtures
