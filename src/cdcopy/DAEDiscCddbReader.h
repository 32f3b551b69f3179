#pragma once
// The disc-title lookup's view of the CD copy window's drive: readiness and the table of
// contents of the disc side's reader, in the lookup's terms. User-interface thread only.
#include "cdcopy/cddb/CddbDiscReader.h"
#include "platform/CdReader.h"

#include <optional>

class DAEDisc;

class DAEDiscCddbReader : public CddbDiscReader {
public:
    // disc must outlive the adapter.
    explicit DAEDiscCddbReader(DAEDisc& disc) : disc_(disc) {}

    bool DeviceReady() override;
    bool ReadToc() override;
    // The table as last read here, else the one the disc side shows.
    CddbToc Toc() const override;

private:
    DAEDisc& disc_;
    std::optional<CdToc> read_;
};

CddbToc ToCddbToc(const CdToc& toc);
