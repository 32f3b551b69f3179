/*
 * Lets the title lookup read the drive through the disc side's reader. A table read here is kept
 * in the adapter, so the window's own table and rows stay unchanged.
 */
#include "cdcopy/DAEDiscCddbReader.h"

#include "cdcopy/DAEDisc.h"

bool DAEDiscCddbReader::DeviceReady() { return disc_.DriveReady(); }

bool DAEDiscCddbReader::ReadToc() {
    CdReader* reader = disc_.Reader();
    if (!reader)
        return false;
    std::optional<CdToc> toc = reader->ReadToc();
    if (!toc)
        return false;
    // Replaced only on success; after a failed read Toc still answers with the earlier table.
    read_ = std::move(toc);
    return true;
}

CddbToc DAEDiscCddbReader::Toc() const {
    if (read_)
        return ToCddbToc(*read_);
    if (disc_.Toc())
        return ToCddbToc(*disc_.Toc());
    return {};
}

CddbToc ToCddbToc(const CdToc& toc) {
    CddbToc out;
    for (const CdTrack& track : toc.tracks)
        out.tracks.append({track.start, track.length, track.audio});
    return out;
}
