#pragma once
// Scanners through SANE. Every call takes the library for itself (init, work, exit) under
// one lock, so the window thread and a scanning worker never meet inside it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stop_token>

// One scanned frame as the scanner delivered it: 8 or 16 bits a sample (16: host order)
// or 1 bit (set: black), grey or RGB, rows of bytes_per_line bytes.
struct ScanFrame {
    int width = 0;
    int height = 0;
    int depth = 8;
    bool color = false;
    int bytes_per_line = 0;
    QByteArray data;
};

struct ScanOutcome {
    ScanFrame frame;
    bool cancelled = false;
    QString error;  // empty: the frame is there (or the scan was cancelled)
};

namespace sane_scanner {

// The device names of the scanners on this machine (local ones only); empty when the
// library finds none or cannot start.
QStringList Devices();

// Scans one frame from device at dpi dots per inch (when the device takes it) in colour
// (when it offers it). Blocks until the frame is read: call it on a worker. stop ends the
// scan between two reads. Never throws.
ScanOutcome Scan(const QString& device, int dpi, std::stop_token stop);

}  // namespace sane_scanner
