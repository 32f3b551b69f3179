#pragma once
// "Get Titles from Internet": the lookup of the disc's titles by its table of contents. The
// CD copy window calls it; the lookup answers through DAEDisc::ReplaceTitles.
#include <vector>

class DiscTitleLookup {
public:
    virtual ~DiscTitleLookup() = default;
    // track_offsets: each track's start in absolute frames; lead_out likewise.
    virtual void LookUp(const std::vector<int>& track_offsets, int lead_out) = 0;
};
