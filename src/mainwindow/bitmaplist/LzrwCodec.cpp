/*
 * Codes and decodes single blocks made of a flag byte and groups of up to 16 items, each group led
 * by a 16-bit control word. A control bit of 0 marks a literal byte, a 1 marks either a copy of
 * earlier output or a run of one repeated byte. The compressor finds copies through a hash table
 * of recent positions and falls back to the stored form when coding does not pay. The decompressor
 * checks input and output limits before each item.
 */
#include "mainwindow/bitmaplist/LzrwCodec.h"

#include <array>
#include <cstdint>

#include "mainwindow/bitmaplist/BitmapListStreamError.h"

namespace {

constexpr std::uint8_t kCompressedFlag = 0x40;
constexpr std::uint8_t kStoredFlag = 0x80;
constexpr int kItemsPerGroup = 16;
// A run is written less kMinRun, at most 4079 or 0x0FEF. The upper half of its high byte is
// therefore 0, which the decoder needs to tell a run from a copy.
constexpr qsizetype kMaxRun = 4095;
constexpr qsizetype kMinRun = 16;
// A copy's length is stored less 3 in four bits, so 15 + 3 = 18 is the longest, and its offset
// fills the other twelve bits.
constexpr qsizetype kMaxMatch = 18;
constexpr qsizetype kMinMatch = 3;
constexpr qsizetype kMaxOffset = 4095;

QByteArray StoredBlock(QByteArrayView chunk) {
    QByteArray block;
    block.reserve(chunk.size() + 1);
    block.append(char(kStoredFlag));
    block.append(chunk.data(), chunk.size());
    return block;
}

}  // namespace

QByteArray LzrwCompressBlock(QByteArrayView chunk) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(chunk.data());
    const qsizetype n = chunk.size();
    // Positions are kept as signed 16-bit values: from 32768 on they read as
    // negative and never match, which existing streams depend on.
    std::array<std::int16_t, 4096> table;
    table.fill(-1);

    // The coder may run up to 6 bytes past n before the loop notices.
    QByteArray out(n + 8, '\0');
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    dst[0] = kCompressedFlag;
    qsizetype control_at = 1;
    // Bytes 1 and 2 are kept free for the first control word, which is known only once its group
    // is complete.
    qsizetype o = 3;
    std::uint32_t control = 0;
    int items = 0;
    // Bytes past the chunk's end feed only the hash of the last two
    // positions, where no match of three bytes can fit anyway; read them as 0.
    auto at = [&](qsizetype k) -> std::uint32_t { return k < n ? src[k] : 0; };

    qsizetype i = 0;
    while (i < n && o <= n) {
        if (items == kItemsPerGroup) {
            dst[control_at] = std::uint8_t(control >> 8);
            dst[control_at + 1] = std::uint8_t(control);
            control_at = o;
            o += 2;
            control = 0;
            items = 0;
        }
        qsizetype run = 1;
        while (run < kMaxRun && i + run < n && src[i + run] == src[i]) ++run;
        // Runs are tried before copies and take four bytes: a zero, the length in two bytes, the
        // value. A run of 300 gives 284, or 0x011C, and is written as 00 01 1C and the byte.
        if (run >= kMinRun) {
            dst[o++] = 0;
            dst[o++] = std::uint8_t((run - kMinRun) >> 8);
            dst[o++] = std::uint8_t((run - kMinRun) & 0xFF);
            dst[o++] = src[i];
            i += run;
            control = (control << 1) | 1;
        } else {
            // Hashes the next three bytes to one of 4096 slots. The table is updated only where an
            // item starts and not inside runs or copies; changing either point would change the
            // output bytes.
            const std::uint32_t h =
                ((((at(i) * 16) ^ at(i + 1)) * 16 ^ at(i + 2)) * 40543u >> 4) & 0xFFF;
            const qsizetype p = table[h];
            table[h] = std::int16_t(std::uint16_t(i));
            qsizetype m = 0;
            // Different triples can share a slot, so the candidate is compared byte by byte. The
            // copy may reach past i into bytes it produces itself.
            if (p != -1 && i - p <= kMaxOffset) {
                while (m < kMaxMatch && i + m < n && src[i + m] == src[p + m]) ++m;
            }
            if (m >= kMinMatch) {
                // Offset 10 and length 5 give 10 * 16 + 2 = 0x00A2. The offset is at least 1, so a
                // copy is never mistaken for a run.
                const std::uint32_t v = std::uint32_t((i - p) * 16 + (m - kMinMatch));
                dst[o++] = std::uint8_t(v >> 8);
                dst[o++] = std::uint8_t(v & 0xFF);
                i += m;
                control = (control << 1) | 1;
            } else {
                dst[o++] = src[i];
                i += 1;
                control <<= 1;
            }
        }
        ++items;
    }
    // Moves the bits of a partly filled group to the top, where the decoder starts reading. After
    // 5 items the shift is 11.
    control <<= (kItemsPerGroup - items);
    dst[control_at] = std::uint8_t(control >> 8);
    dst[control_at + 1] = std::uint8_t(control);

    // The loop also stops once the output outgrows the chunk, possibly with input left over; that
    // partial result is dropped here. An empty chunk ends here too, as a lone flag byte.
    if (o > n) return StoredBlock(chunk);
    out.truncate(o);
    return out;
}

QByteArray LzrwDecompressBlock(QByteArrayView block) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(block.data());
    const qsizetype len = block.size();
    if (len < 1 || len > kLzrwMaxBlockSize) throw BitmapListStreamError();
    if (src[0] == kStoredFlag) return QByteArray(block.data() + 1, len - 1);
    if (len < 3) throw BitmapListStreamError();

    QByteArray out;
    out.reserve(kLzrwChunkSize);
    auto need_output = [&](qsizetype count) {
        if (out.size() + count > kLzrwChunkSize) throw BitmapListStreamError();
    };
    auto need_input = [&](qsizetype pos, qsizetype count) {
        if (pos + count > len) throw BitmapListStreamError();
    };

    std::uint32_t control = (std::uint32_t(src[1]) << 8) | src[2];
    int bits = kItemsPerGroup;
    qsizetype pos = 3;
    while (pos < len) {
        if (bits == 0) {
            need_input(pos, 2);
            control = (std::uint32_t(src[pos]) << 8) | src[pos + 1];
            pos += 2;
            bits = kItemsPerGroup;
            // A control word must be followed by at least one item.
            need_input(pos, 1);
        }
        // The top bit belongs to the next item; the word is shifted left after each one.
        if (control & 0x8000) {
            need_input(pos, 2);
            const qsizetype offset = qsizetype(src[pos]) * 16 + (src[pos + 1] >> 4);
            if (offset != 0) {
                const qsizetype count = (src[pos + 1] & 0x0F) + kMinMatch;
                // An offset may reach back to the first decoded byte but not before it.
                if (offset > out.size()) throw BitmapListStreamError();
                need_output(count);
                // Byte by byte: the source may overlap what is being written.
                for (qsizetype k = 0; k < count; ++k) out.append(out.at(out.size() - offset));
                pos += 2;
            } else {
                // A zero offset marks a run, which needs four bytes rather than the two checked
                // above.
                need_input(pos, 4);
                const qsizetype count = (qsizetype(src[pos + 1]) << 8 | src[pos + 2]) + kMinRun;
                need_output(count);
                out.append(count, char(src[pos + 3]));
                pos += 4;
            }
        } else {
            need_output(1);
            out.append(char(src[pos]));
            pos += 1;
        }
        control = (control << 1) & 0xFFFF;
        --bits;
    }
    return out;
}
