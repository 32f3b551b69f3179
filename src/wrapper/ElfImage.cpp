/*
 * Works out how many leading bytes of a file its ELF headers account for. ElfImageEnd picks a
 * field layout and byte order from the identification bytes, reads the header through FieldReader
 * and keeps the largest end it meets. A read outside the file or an overflowing sum gives an empty
 * result, and a returned end never exceeds the file size.
 */
#include "wrapper/ElfImage.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kBigEndian = 2;

// Reads fixed-size fields at checked offsets in the chosen byte order.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}

    std::optional<std::uint64_t> Get(std::uint64_t offset, int size) const {
        // The first test keeps the subtraction in the second from wrapping.
        if (offset > bytes_.size() || bytes_.size() - offset < std::uint64_t(size)) return std::nullopt;
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i) {
            // Takes the most significant byte first: the bytes 34 12 in little-endian order are
            // read from index 1 down and give 0x1234.
            const std::uint8_t b = bytes_[offset + std::uint64_t(little_ ? size - 1 - i : i)];
            v = (v << 8) | b;
        }
        return v;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool little_;
};

// Field offsets and sizes of the two classes.
struct Layout {
    int word;  // size of offsets and file sizes
    std::uint64_t phoff, shoff, ehsize, phentsize, phnum, shentsize, shnum;
    std::uint64_t p_offset, p_filesz;
};

constexpr Layout kLayout32{4, 28, 32, 40, 42, 44, 46, 48, 4, 16};
constexpr Layout kLayout64{8, 32, 40, 52, 54, 56, 58, 60, 8, 32};

// a + b * c, or empty when it overflows.
std::optional<std::uint64_t> End(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Tests by division so that the check itself cannot overflow; c = 0 is excluded first. For 64,
    // 13 and 56 the result is 64 + 728 = 792.
    if (c != 0 && b > (UINT64_MAX - a) / c) return std::nullopt;
    return a + b * c;
}

}  // namespace

std::optional<std::uint64_t> ElfImageEnd(std::span<const std::uint8_t> file) {
    if (file.size() < 16 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F')
        return std::nullopt;
    if ((file[4] != kClass32 && file[4] != kClass64) || (file[5] != kLittleEndian && file[5] != kBigEndian))
        return std::nullopt;
    const Layout& l = file[4] == kClass64 ? kLayout64 : kLayout32;
    const FieldReader r(file, file[5] == kLittleEndian);

    const auto phoff = r.Get(l.phoff, l.word);
    const auto shoff = r.Get(l.shoff, l.word);
    const auto ehsize = r.Get(l.ehsize, 2);
    const auto phentsize = r.Get(l.phentsize, 2);
    const auto phnum = r.Get(l.phnum, 2);
    const auto shentsize = r.Get(l.shentsize, 2);
    const auto shnum = r.Get(l.shnum, 2);
    if (!phoff || !shoff || !ehsize || !phentsize || !phnum || !shentsize || !shnum) return std::nullopt;
    // Entries must be long enough to hold both fields read below; this also keeps those offsets
    // inside the table.
    if (*phnum != 0 && *phentsize < l.p_filesz + std::uint64_t(l.word)) return std::nullopt;

    std::uint64_t end = *ehsize;
    const auto ph_end = End(*phoff, *phnum, *phentsize);
    const auto sh_end = End(*shoff, *shnum, *shentsize);
    if (!ph_end || !sh_end) return std::nullopt;
    end = std::max({end, *ph_end, *sh_end});
    for (std::uint64_t i = 0; i < *phnum; ++i) {
        // Cannot overflow, since ph_end has already been computed for the whole table.
        const std::uint64_t at = *phoff + i * *phentsize;
        const auto offset = r.Get(at + l.p_offset, l.word);
        const auto filesz = r.Get(at + l.p_filesz, l.word);
        if (!offset || !filesz) return std::nullopt;
        const auto segment_end = End(*offset, 1, *filesz);
        if (!segment_end) return std::nullopt;
        // A segment without file bytes still counts with its offset.
        end = std::max(end, *segment_end);
    }
    if (end > file.size()) return std::nullopt;
    return end;
}
