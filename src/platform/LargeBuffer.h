#pragma once
// Buffers for whole files of tens of megabytes.
#include <QByteArray>

// An uninitialised buffer of size bytes. The first touch of every page of a
// fresh buffer that large costs more than decoding its text; on Linux it asks
// for huge pages to cut that cost (advice only).
QByteArray MakeLargeBuffer(qsizetype size);
