#!/usr/bin/env python3
"""Draws the list icon strips data/ListIcons{1,2,3}.bmp and data/StateIcons{1,2,3}.bmp.

Each file is one row of square icons (16, 24 or 32 pixels), 24-bit BMP, with
pure blue (0, 0, 255) as the transparent colour.

List icons: 0 blank; 1 + 9 * state + fill (fill 0..7, how much of a group is
in view) as a gauge coloured by the state (0 all playable from fixed disks,
1 partly unavailable, 2 unavailable, 3 on removable or network media); the
ninth slot of each state (9, 18, 27) is the full gauge again; 36 online and
cached, 37 cached only, 38 the track on the player.
State icons: 0 blank, 1 played, 2 playing.

Run from the repository root: scripts/make-list-icons.py
"""
import os
import struct

BLUE = (0, 0, 255)
STATE_COLOURS = [
    (40, 170, 40),    # available
    (230, 170, 0),    # partly unavailable
    (200, 40, 40),    # unavailable
    (0, 160, 170),    # removable or network
]
CACHED_ONLY = (150, 80, 190)
LOADED = (255, 140, 0)
FRAME = (40, 40, 40)
WHITE = (255, 255, 255)
GREY = (110, 110, 110)


def blank(size):
    return [[BLUE] * size for _ in range(size)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1):
        img[y0][x] = colour
        img[y1 - 1][x] = colour
    for y in range(y0, y1):
        img[y][x0] = colour
        img[y][x1 - 1] = colour


def gauge(size, colour, fill):
    """A framed box filled from the bottom: fill 0..7 of 7, never empty."""
    img = blank(size)
    m = max(1, size // 8)
    x0, y0, x1, y1 = m, m, size - m, size - m
    rect(img, x0, y0, x1, y1, WHITE)
    frame(img, x0, y0, x1, y1, FRAME)
    inner = (y1 - 1) - (y0 + 1)
    height = max(1, round(inner * (fill + 1) / 8))
    rect(img, x0 + 1, y1 - 1 - height, x1 - 1, y1 - 1, colour)
    return img


def cache_mark(img, size):
    """A small dark square in the top right corner: a cached copy exists."""
    d = max(3, size // 4)
    rect(img, size - d - 1, 1, size - 1, d + 1, FRAME)
    rect(img, size - d, 2, size - 2, d, WHITE)


def triangle(size, colour):
    img = blank(size)
    m = max(1, size // 8)
    top, bottom = m, size - m
    left, right = m + size // 8, size - m
    mid = (top + bottom - 1) / 2
    half = (bottom - top) / 2
    for y in range(top, bottom):
        reach = left + (right - left) * (1 - abs(y - mid) / half)
        for x in range(left, int(reach)):
            img[y][x] = colour
    return img


def tick(size, colour):
    img = blank(size)
    w = max(2, size // 8)
    pts = []
    # down stroke then up stroke
    for i in range(size // 3):
        pts.append((size // 5 + i, size // 2 + i))
    for i in range(size // 2):
        pts.append((size // 5 + size // 3 + i, size // 2 + size // 3 - 1 - i))
    for x, y in pts:
        rect(img, x, y - w // 2, x + 1, y - w // 2 + w, colour)
    return img


def list_icons(size):
    icons = [blank(size)]
    for state in range(4):
        for fill in range(9):
            icons.append(gauge(size, STATE_COLOURS[state], min(fill, 7)))
    online_cached = gauge(size, STATE_COLOURS[3], 7)
    cache_mark(online_cached, size)
    icons[36] = online_cached
    cached_only = gauge(size, CACHED_ONLY, 7)
    cache_mark(cached_only, size)
    icons.append(cached_only)        # 37
    icons.append(triangle(size, LOADED))  # 38
    assert len(icons) == 39
    return icons


def state_icons(size):
    return [blank(size), tick(size, GREY), triangle(size, STATE_COLOURS[0])]


def write_bmp(path, icons, size):
    width, height = size * len(icons), size
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for icon in icons:
            for r, g, b in icon[y]:
                row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    for index, size in ((1, 16), (2, 24), (3, 32)):
        write_bmp(os.path.join(data, "ListIcons%d.bmp" % index), list_icons(size), size)
        write_bmp(os.path.join(data, "StateIcons%d.bmp" % index), state_icons(size), size)


if __name__ == "__main__":
    main()
