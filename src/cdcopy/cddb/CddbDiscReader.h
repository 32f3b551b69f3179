#pragma once
// What the lookup asks of the CD reader. Implemented by the CD copy window's reader.
#include "cdcopy/cddb/CddbDiscId.h"

class CddbDiscReader {
public:
    virtual ~CddbDiscReader() = default;
    // A disc is in the drive and can be read.
    virtual bool DeviceReady() = 0;
    // Reads the table of contents again; false when it cannot be read, and Toc() then
    // keeps the table as last read.
    virtual bool ReadToc() = 0;
    virtual CddbToc Toc() const = 0;
};
