"""The balance report's picture: win rate bars and crowd lines per level, written as a PNG with
nothing but the standard library (zlib for the pixel stream)."""

import struct
import zlib

import pixel_font


class Canvas:
    """RGB pixels, first row at the top."""

    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = bytearray(bytes(background) * (width * height))

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.pixels[i:i + 3] = bytes(color)

    def fill_rect(self, x0, y0, x1, y1, color):
        x0, x1 = sorted((int(round(x0)), int(round(x1))))
        y0, y1 = sorted((int(round(y0)), int(round(y1))))
        x0, y0 = max(x0, 0), max(y0, 0)
        x1, y1 = min(x1, self.width), min(y1, self.height)
        if x0 >= x1:
            return
        row = bytes(color) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.width + x0) * 3
            self.pixels[i:i + len(row)] = row

    def line(self, x0, y0, x1, y1, color, thickness=1, dash=0):
        """A straight line; `dash` > 0 draws it in dashes that long."""
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        half = thickness // 2
        for s in range(steps):
            if dash and (s // dash) % 2:
                continue
            t = s / max(steps - 1, 1)
            x = int(round(x0 + (x1 - x0) * t))
            y = int(round(y0 + (y1 - y0) * t))
            self.fill_rect(x - half, y - half, x - half + thickness, y - half + thickness, color)

    def dot(self, cx, cy, radius, color):
        r2 = radius * radius
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                if dx * dx + dy * dy <= r2:
                    self.put(int(round(cx)) + dx, int(round(cy)) + dy, color)

    def text(self, x, y, text, color, scale=2, anchor="left"):
        """Text with its top at y; `anchor` left, centre or right of x."""
        width = pixel_font.text_width(text, scale)
        if anchor == "centre":
            x -= width // 2
        elif anchor == "right":
            x -= width
        x, y = int(round(x)), int(round(y))
        for ch in text:
            for row, bits in enumerate(pixel_font.glyph(ch)):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.fill_rect(x + col * scale, y + row * scale,
                                       x + (col + 1) * scale, y + (row + 1) * scale, color)
            x += (pixel_font.WIDTH + 1) * scale

    def png(self):
        """The picture as PNG bytes: 8-bit RGB, no interlace."""
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        stride = self.width * 3
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)  # no filter
            raw += self.pixels[y * stride:(y + 1) * stride]
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


BACKGROUND = (250, 250, 247)
INK = (40, 40, 48)
GRID = (222, 222, 216)
WIN = (92, 170, 96)
FIRST_TRY = (30, 90, 40)
FLOOR = (205, 60, 50)
CASTLE = (230, 130, 20)
END = (50, 100, 200)


def _nice_step(top, lines=5):
    """A round step for `lines` grid lines up to at least `top`."""
    raw = max(top, 1) / lines
    magnitude = 10 ** (len(str(int(raw))) - 1)
    for m in (1, 2, 2.5, 5, 10):
        if m * magnitude >= raw:
            return m * magnitude
    return 10 * magnitude


def draw_report(rows, title, floor_pct=30):
    """The picture of the report's rows (dicts with level, win_rate_pct, first_try_win_rate_pct,
    mean_crowd_castle_foot, mean_crowd_end; a crowd may be None): win rate of tries as bars
    against the left axis, first-try win rate as marks on them, the crowds as lines against the
    right axis. Returns PNG bytes."""
    n = max(len(rows), 1)
    width = max(1100, 180 + n * 34)
    height = 660
    left, right, top, bottom = 90, width - 90, 120, height - 80
    c = Canvas(width, height, BACKGROUND)
    c.text(width / 2, 18, title, INK, scale=3, anchor="centre")

    crowds = [r[k] for r in rows for k in ("mean_crowd_castle_foot", "mean_crowd_end") if r[k] is not None]
    step = _nice_step(max(crowds, default=10))
    crowd_top = step * 5
    plot_h = bottom - top

    def y_pct(p):
        return bottom - plot_h * p / 100.0

    def y_crowd(v):
        return bottom - plot_h * v / crowd_top

    for i in range(6):
        y = y_pct(i * 20)
        c.line(left, y, right, y, GRID)
        c.text(left - 8, y - 7, "%d%%" % (i * 20), WIN, anchor="right")
        c.text(right + 8, y - 7, _number(step * i), CASTLE, anchor="left")

    slot = (right - left) / n
    bar = max(4, slot * 0.6)
    castle_points, end_points = [], []
    for i, r in enumerate(rows):
        cx = left + slot * (i + 0.5)
        c.fill_rect(cx - bar / 2, y_pct(r["win_rate_pct"]), cx + bar / 2, bottom, WIN)
        fy = y_pct(r["first_try_win_rate_pct"])
        c.fill_rect(cx - bar / 2, fy - 2, cx + bar / 2, fy + 2, FIRST_TRY)
        if n <= 40 or i % 2 == 0 or i == n - 1:
            c.text(cx, bottom + 10, str(r["level"]), INK, anchor="centre")
        if r["mean_crowd_castle_foot"] is not None:
            castle_points.append((cx, y_crowd(r["mean_crowd_castle_foot"])))
        if r["mean_crowd_end"] is not None:
            end_points.append((cx, y_crowd(r["mean_crowd_end"])))
    for points, color in ((castle_points, CASTLE), (end_points, END)):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            c.line(x0, y0, x1, y1, color, thickness=3)
        for x, y in points:
            c.dot(x, y, 5, color)
    # The floor goes over the bars, and its label beside the left axis, where no bar can hide it.
    c.line(left, y_pct(floor_pct), right, y_pct(floor_pct), FLOOR, dash=6)
    c.text(left - 8, y_pct(floor_pct) - 7, "%d%%" % floor_pct, FLOOR, anchor="right")
    c.line(left, bottom, right, bottom, INK, thickness=2)
    c.line(left, top, left, bottom, INK, thickness=2)
    c.line(right, top, right, bottom, INK, thickness=2)
    c.text((left + right) / 2, bottom + 40, "LEVEL", INK, anchor="centre")
    c.text(left - 60, top - 26, "WIN RATE", WIN)
    c.text(right + 60, top - 26, "CROWD", CASTLE, anchor="right")

    legend = [(WIN, "WIN RATE OF TRIES"), (FIRST_TRY, "FIRST TRY"), (CASTLE, "CROWD AT CASTLE FOOT"),
              (END, "CROWD AT THE END OF A WIN")]
    gap = 28
    total = sum(22 + pixel_font.text_width(label, 2) for _, label in legend) + gap * (len(legend) - 1)
    x = (width - total) / 2
    for color, label in legend:
        c.fill_rect(x, 62, x + 16, 76, color)
        c.text(x + 22, 62, label, INK)
        x += 22 + pixel_font.text_width(label, 2) + gap
    return c.png()


def _number(v):
    return str(int(v)) if float(v).is_integer() else "%.1f" % v
