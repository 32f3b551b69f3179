#pragma once
// Whole zlib streams (RFC 1950) and the CRC-32 of zlib; the one place that includes zlib.
// Any thread; nothing throws.
#include <QByteArray>

#include <cstdint>
#include <optional>

enum class ZlibLevel { NoCompression, BestSpeed, Default, BestCompression };

// The zlib stream of in; nullopt when zlib fails (out of memory).
std::optional<QByteArray> ZlibDeflate(const QByteArray& in, ZlibLevel level);

// The data of the whole zlib stream in; nullopt when the stream is broken or cut short,
// or when its data would be more than limit bytes.
std::optional<QByteArray> ZlibInflate(const QByteArray& in, qsizetype limit);

// Continues the CRC-32 crc (0 to start) over bytes.
uint32_t ZlibCrc32(uint32_t crc, const QByteArray& bytes);
