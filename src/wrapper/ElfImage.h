#pragma once
// Where a program's own ELF image ends inside its file: anything behind that
// point was appended after the link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The end of the image: the furthest of the file header, the program-header
// table, every segment's bytes in the file (offset + file size) and the
// section-header table. Empty when the bytes are no ELF file or a table or
// segment lies beyond them. Reads both classes and both byte orders.
std::optional<std::uint64_t> ElfImageEnd(std::span<const std::uint8_t> file);
