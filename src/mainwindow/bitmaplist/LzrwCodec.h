#pragma once
// The block codec of compressed bitmap-list streams (LZRW1 family). Each
// block is coded independently: fresh hash table, offsets within the block.
#include <QByteArray>
#include <QByteArrayView>

// Largest chunk a block codes, and largest block (stored form: flag + chunk).
inline constexpr qsizetype kLzrwChunkSize = 32781;
inline constexpr qsizetype kLzrwMaxBlockSize = kLzrwChunkSize + 1;

// Codes one chunk of at most kLzrwChunkSize bytes into one block: flag 0x40
// and items, or the stored form (flag 0x80 and the chunk) when coding would
// not make it shorter. The output is deterministic byte for byte.
QByteArray LzrwCompressBlock(QByteArrayView chunk);

// Decodes one block. Throws BitmapListStreamError when the block is longer
// than kLzrwMaxBlockSize, is cut inside an item or a control word, copies from
// before its start or would decode to more than kLzrwChunkSize bytes.
QByteArray LzrwDecompressBlock(QByteArrayView block);
