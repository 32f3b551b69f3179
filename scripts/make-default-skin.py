#!/usr/bin/env python3
"""Draws the built-in skin: data/DefaultSkin.bml, a plain bitmap-list stream
("MBML", a 32-bit count, then per bitmap a 32-bit size and a 24-bit BMP file).

The numbers of the bitmaps are those of src/mainwindow/skin/DefaultSkin.h;
numbers without a role there are small spare tiles, so that skins written by
this program keep the numbering of its bitmap list (86 bitmaps).
Buttons hold their glyphs side by side: 0 up, 1 down.

Run from the repository root: scripts/make-default-skin.py
"""
import os
import struct

COUNT = 86

# Palette: graphite player panel, steel-blue headers, amber display text.
PANEL_TOP = (58, 62, 70)
PANEL_BOTTOM = (30, 32, 38)
EDGE_LIGHT = (120, 126, 138)
EDGE_DARK = (12, 13, 16)
HEADER_TOP = (54, 78, 110)
HEADER_BOTTOM = (30, 46, 70)
HEADER_LIGHT = (132, 160, 196)
HEADER_SHADOW = (14, 22, 34)
DISPLAY = (16, 22, 20)
AMBER = (255, 180, 40)
GLYPH = (228, 232, 240)
BUTTON_TOP = (92, 98, 110)
BUTTON_BOTTOM = (56, 60, 70)
TRACK = (22, 24, 28)
THUMB_TOP = (150, 158, 172)
THUMB_BOTTOM = (92, 100, 114)
SLOT = (20, 22, 26)


class Image:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = colour

    def gradient(self, x0, y0, x1, y1, top, bottom):
        span = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            t = (y - y0) / span
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rect(x0, y, x1, y + 1, colour)

    def bevel(self, x0, y0, x1, y1, light, dark):
        self.rect(x0, y0, x1, y0 + 1, light)
        self.rect(x0, y0, x0 + 1, y1, light)
        self.rect(x0, y1 - 1, x1, y1, dark)
        self.rect(x1 - 1, y0, x1, y1, dark)

    def blit(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                self.put(x0 + x, y0 + y, other.rows[y][x])

    def bmp(self):
        row_bytes = (self.width * 3 + 3) & ~3
        pixels = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.rows[y]:
                row += bytes((b, g, r))
            row += b"\0" * (row_bytes - len(row))
            pixels += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        return bytes(header + info + pixels)


def panel(width, height, top=PANEL_TOP, bottom=PANEL_BOTTOM, light=EDGE_LIGHT, dark=EDGE_DARK):
    img = Image(width, height)
    img.gradient(0, 0, width, height, top, bottom)
    img.bevel(0, 0, width, height, light, dark)
    return img


def triangle(img, cx, cy, half, up, colour):
    for dy in range(-half, half + 1):
        reach = (half + dy) if up else (half - dy)
        reach = reach // 2
        img.rect(cx - reach, cy + dy, cx + reach + 1, cy + dy + 1, colour)


def side_triangle(img, cx, cy, half, right, colour):
    for dx in range(-half, half + 1):
        reach = ((half - dx) if right else (half + dx)) // 2
        img.rect(cx + dx, cy - reach, cx + dx + 1, cy + reach + 1, colour)


def glyph_button(width, height, draw):
    """Two glyphs side by side: up (raised) and down (sunk, symbol moved 1 pixel)."""
    img = Image(width * 2, height)
    up = panel(width, height, BUTTON_TOP, BUTTON_BOTTOM)
    draw(up, 0)
    down = panel(width, height, BUTTON_BOTTOM, PANEL_BOTTOM, EDGE_DARK, EDGE_LIGHT)
    draw(down, 1)
    img.blit(up, 0, 0)
    img.blit(down, width, 0)
    return img


def symbol(kind):
    def draw(img, d):
        w, h = img.width, img.height
        cx, cy = w // 2 + d, h // 2 + d
        s = min(w, h) // 3
        if kind == "up":
            triangle(img, cx, cy, s, True, GLYPH)
        elif kind == "down":
            triangle(img, cx, cy, s, False, GLYPH)
        elif kind == "play":
            side_triangle(img, cx, cy, s, True, GLYPH)
        elif kind == "prev":
            side_triangle(img, cx + 2, cy, s, False, AMBER)
            # The bar covers pixel (10, 10), whose colour the display texts take.
            img.rect(cx - s - 1, cy - s // 2, cx - s + 4, cy + s // 2 + 1, AMBER)
        elif kind == "next":
            side_triangle(img, cx, cy, s, True, GLYPH)
            img.rect(cx + s, cy - s // 2, cx + s + 2, cy + s // 2 + 1, GLYPH)
        elif kind == "stop":
            img.rect(cx - s // 2 - 1, cy - s // 2 - 1, cx + s // 2 + 1, cy + s // 2 + 1, GLYPH)
        elif kind == "pause":
            img.rect(cx - s // 2 - 1, cy - s // 2 - 1, cx - 1, cy + s // 2 + 1, GLYPH)
            img.rect(cx + 1, cy - s // 2 - 1, cx + s // 2 + 2, cy + s // 2 + 1, GLYPH)
        elif kind == "power":
            for x in range(cx - s, cx + s + 1):
                for y in range(cy - s, cy + s + 1):
                    r2 = (x - cx) ** 2 + (y - cy) ** 2
                    if (s - 1.5) ** 2 <= r2 <= s * s and not (y < cy and abs(x - cx) < 2):
                        img.put(x, y, GLYPH)
            img.rect(cx - 1, cy - s, cx + 1, cy, GLYPH)
        elif kind == "minimise":
            img.rect(cx - s, cy + s - 2, cx + s, cy + s, GLYPH)
        elif kind == "size":
            img.bevel(cx - s, cy - s, cx + s, cy + s, GLYPH, GLYPH)
            img.rect(cx - s, cy - s, cx + s, cy - s + 2, GLYPH)
        elif kind == "delete":
            for i in range(-s, s + 1):
                img.rect(cx + i, cy + i, cx + i + 2, cy + i + 1, GLYPH)
                img.rect(cx + i, cy - i, cx + i + 2, cy - i + 1, GLYPH)
        elif kind == "clear":
            for row in range(3):
                img.rect(cx - s, cy - s + row * s, cx + s, cy - s + row * s + 2, GLYPH)
            img.rect(cx - s, cy - 1, cx + s, cy + 1, AMBER)
        elif kind == "nodups":
            img.rect(cx - s, cy - s // 2 - 2, cx + s, cy - s // 2, GLYPH)
            img.rect(cx - s, cy + s // 2, cx + s, cy + s // 2 + 2, GLYPH)
        elif kind == "select":
            side_triangle(img, cx - 2, cy, s, True, AMBER)
        elif kind == "switch":
            side_triangle(img, cx - s // 2, cy, s // 2 + 1, False, GLYPH)
            side_triangle(img, cx + s // 2, cy, s // 2 + 1, True, GLYPH)
        elif kind == "save":
            img.rect(cx - s, cy - s, cx + s, cy + s, GLYPH)
            img.rect(cx - s // 2, cy - s, cx + s // 2, cy - 1, BUTTON_BOTTOM)
        elif kind == "load":
            triangle(img, cx, cy, s, True, GLYPH)
            img.rect(cx - s, cy + s - 1, cx + s + 1, cy + s + 1, GLYPH)
        elif kind == "repeat":
            img.bevel(cx - s - 2, cy - s // 2, cx + s + 3, cy + s // 2 + 2, GLYPH, GLYPH)
            side_triangle(img, cx + s, cy - s // 2, 2, True, GLYPH)
        elif kind == "shuffle":
            for i in range(-s - 2, s + 3):
                img.put(cx + i, cy + i * s // (s + 2) // 2, GLYPH)
                img.put(cx + i, cy - i * s // (s + 2) // 2, GLYPH)
        elif kind == "xfade":
            for i in range(-s - 2, s + 3):
                img.put(cx + i, cy + i // 2, GLYPH)
                img.put(cx + i, cy - i // 2, AMBER)
        elif kind == "info":
            img.rect(cx - 1, cy - s, cx + 1, cy - s + 2, AMBER)
            img.rect(cx - 1, cy - s + 3, cx + 1, cy + s + 1, AMBER)
        elif kind == "add":
            img.rect(cx - s, cy - 1, cx + s + 1, cy + 1, GLYPH)
            img.rect(cx - 1, cy - s, cx + 1, cy + s + 1, GLYPH)
    return draw


def vertical_track(width, height):
    img = Image(width, height, TRACK)
    img.rect(width // 2 - 1, 2, width // 2 + 1, height - 2, EDGE_DARK)
    img.bevel(0, 0, width, height, EDGE_DARK, EDGE_LIGHT)
    return img


def horizontal_track(width, height):
    img = Image(width, height, TRACK)
    img.rect(2, height // 2 - 1, width - 2, height // 2 + 1, EDGE_DARK)
    img.bevel(0, 0, width, height, EDGE_DARK, EDGE_LIGHT)
    return img


def thumb(width, height):
    img = panel(width, height, THUMB_TOP, THUMB_BOTTOM, GLYPH, EDGE_DARK)
    for y in range(height // 2 - 3, height // 2 + 4, 3):
        img.rect(3, y, width - 3, y + 1, EDGE_DARK)
    return img


def player_panel():
    img = panel(1024, 150)
    # Grooves behind the three visual slots and the display window.
    for left in (560, 698, 836):
        img.bevel(left - 2, 9, left + 130, 141, EDGE_DARK, EDGE_LIGHT)
    img.rect(64, 10, 364, 82, DISPLAY)
    img.bevel(62, 8, 366, 84, EDGE_DARK, EDGE_LIGHT)
    # The time, small display and meter window right of the volume slider.
    img.rect(446, 10, 554, 102, DISPLAY)
    img.bevel(444, 8, 556, 104, EDGE_DARK, EDGE_LIGHT)
    # Fine horizontal brushing.
    for y in range(3, 147, 4):
        img.rect(2, y, 1022, y + 1, tuple(c + 3 for c in img.rows[y][2]))
    return img


def header(width, height):
    img = Image(width, height)
    img.gradient(0, 0, width, height, HEADER_TOP, HEADER_BOTTOM)
    img.rect(0, 0, width, 1, HEADER_LIGHT)
    img.rect(0, 1, 1, height, HEADER_LIGHT)
    img.rect(0, height - 1, width, height, HEADER_SHADOW)
    return img


def visual_slot():
    img = Image(128, 128, SLOT)
    img.bevel(0, 0, 128, 128, EDGE_DARK, EDGE_LIGHT)
    for i in range(8, 120, 8):
        img.rect(i, 64 - (i % 24), i + 4, 64 + (i % 24), (40, 46, 56))
    return img


def end_piece(width, height):
    img = panel(width, height)
    img.rect(width // 2, 4, width // 2 + 1, height - 4, EDGE_DARK)
    return img


def main():
    bitmaps = {
        0: player_panel(),
        1: end_piece(8, 150),
        2: end_piece(6, 150),
        3: header(1024, 26),
        4: header(1024, 26),
        5: end_piece(6, 26),
        6: vertical_track(16, 64),
        7: thumb(16, 24),
        8: glyph_button(16, 16, symbol("up")),
        9: glyph_button(16, 16, symbol("down")),
        10: glyph_button(20, 20, symbol("minimise")),
        11: glyph_button(20, 20, symbol("size")),
        12: visual_slot(),
        13: Image(300, 72, DISPLAY),
        14: panel(16, 4),
        15: panel(16, 4),
        16: glyph_button(24, 22, symbol("select")),
        17: glyph_button(24, 22, symbol("up")),
        18: glyph_button(24, 22, symbol("down")),
        19: glyph_button(24, 22, symbol("delete")),
        20: glyph_button(24, 22, symbol("clear")),
        21: glyph_button(24, 22, symbol("nodups")),
        22: glyph_button(24, 22, symbol("switch")),
        23: glyph_button(24, 22, symbol("switch")),
        24: glyph_button(24, 22, symbol("save")),
        25: glyph_button(24, 22, symbol("load")),
        26: glyph_button(24, 22, symbol("add")),
        27: glyph_button(24, 22, symbol("delete")),
        28: glyph_button(34, 30, symbol("prev")),
        29: glyph_button(34, 30, symbol("stop")),
        30: glyph_button(34, 30, symbol("pause")),
        31: glyph_button(34, 30, symbol("play")),
        32: glyph_button(34, 30, symbol("next")),
        33: glyph_button(26, 26, symbol("power")),
        34: glyph_button(20, 20, symbol("clear")),
        70: horizontal_track(300, 12),
        71: thumb(10, 12),
        72: glyph_button(28, 18, symbol("repeat")),
        73: glyph_button(28, 18, symbol("shuffle")),
        74: glyph_button(28, 18, symbol("xfade")),
        75: glyph_button(20, 12, symbol("info")),
        84: end_piece(16, 150),
    }
    stream = bytearray(b"MBML" + struct.pack("<I", COUNT))
    for number in range(COUNT):
        img = bitmaps.get(number) or panel(8, 8)
        data = img.bmp()
        stream += struct.pack("<I", len(data)) + data
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "DefaultSkin.bml")
    with open(path, "wb") as f:
        f.write(stream)


if __name__ == "__main__":
    main()
