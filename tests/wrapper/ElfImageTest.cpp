/*
 * Checks ElfImageEnd on small ELF files built byte by byte in memory. The tests fill in just the
 * header fields that say where the segments and the section table lie, then compare the returned
 * end with sums worked out by hand, or with no value where a table or segment does not fit in the
 * file.
 */
#include "wrapper/ElfImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A hand-made ELF64 little-endian file: header, program headers at 64,
// section headers at shoff, padded or cut to size bytes.
struct Segment {
    std::uint64_t offset, filesz;
};

// Writes the low size bytes of value from position at; 500 in four big-endian bytes becomes 00 00
// 01 F4. at() throws if a field would land outside the buffer.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size, bool little = true) {
    for (int i = 0; i < size; ++i)
        bytes.at(at + std::size_t(little ? i : size - 1 - i)) = std::uint8_t(value >> (8 * i));
}

std::vector<std::uint8_t> Elf64(std::vector<Segment> segments, std::uint64_t shoff, std::uint16_t shnum, std::size_t size) {
    // The buffer first holds the whole program header table, even when size is smaller, so that
    // Put stays in range. The resize at the end makes the cut: two segments need 64 + 2 * 56 = 176
    // bytes, which a size of 150 truncates.
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, 64 + 56 * segments.size()), 0);
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), bytes.begin());
    Put(bytes, 32, 64, 8);  // e_phoff
    Put(bytes, 40, shoff, 8);
    Put(bytes, 52, 64, 2);  // e_ehsize
    Put(bytes, 54, 56, 2);  // e_phentsize
    Put(bytes, 56, segments.size(), 2);
    Put(bytes, 58, 64, 2);  // e_shentsize
    Put(bytes, 60, shnum, 2);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Put(bytes, 64 + 56 * i + 8, segments[i].offset, 8);
        Put(bytes, 64 + 56 * i + 32, segments[i].filesz, 8);
    }
    bytes.resize(size);
    return bytes;
}

TEST(ElfImageEnd, FurthestOfSegmentsAndSectionTable) {
    // The expected end is the larger of the two candidates: 900 + 300 = 1200 beats 600 + 2 * 64 =
    // 728. In the overflow case the sum wraps to 89, which would seem to fit in the 200 bytes.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::optional<std::uint64_t> end;
    } cases[] = {
        {"section table last", Elf64({{0, 400}, {400, 100}}, 600, 5, 2000), 600 + 5 * 64},
        {"a segment last", Elf64({{0, 400}, {900, 300}}, 600, 2, 2000), 1200},
        {"no sections (stripped)", Elf64({{0, 300}, {300, 50}}, 0, 0, 2000), 350},
        {"only the header tables", Elf64({}, 0, 0, 100), 64},
        {"section table beyond the file", Elf64({{0, 400}}, 600, 5, 800), std::nullopt},
        {"segment beyond the file", Elf64({{0, 4000}}, 0, 0, 800), std::nullopt},
        {"program headers cut", Elf64({{0, 100}, {0, 100}}, 0, 0, 150), std::nullopt},
        {"offset overflows", Elf64({{~0ull - 10, 100}}, 0, 0, 200), std::nullopt},
        {"no ELF file", std::vector<std::uint8_t>(200, 'x'), std::nullopt},
        {"too short", std::vector<std::uint8_t>{0x7F, 'E', 'L', 'F'}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElfImageEnd(c.file), c.end);
    }
}

TEST(ElfImageEnd, ReadsElf32BigEndian) {
    std::vector<std::uint8_t> bytes(1000, 0);
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 2, 1};
    std::copy(std::begin(ident), std::end(ident), bytes.begin());
    Put(bytes, 28, 52, 4, false);   // e_phoff
    Put(bytes, 32, 500, 4, false);  // e_shoff
    Put(bytes, 40, 52, 2, false);   // e_ehsize
    Put(bytes, 42, 32, 2, false);   // e_phentsize
    Put(bytes, 44, 1, 2, false);    // e_phnum
    Put(bytes, 46, 40, 2, false);   // e_shentsize
    Put(bytes, 48, 3, 2, false);    // e_shnum
    Put(bytes, 52 + 4, 0, 4, false);
    Put(bytes, 52 + 16, 700, 4, false);  // p_filesz
    // The segment ends at 700, past the section table's end at 500 + 3 * 40 = 620. Shortening it
    // to 300 below lets the table decide.
    EXPECT_EQ(ElfImageEnd(bytes), 700u);
    Put(bytes, 52 + 16, 300, 4, false);
    EXPECT_EQ(ElfImageEnd(bytes), 500u + 3 * 40);
}

}  // namespace
