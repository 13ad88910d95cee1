#!/usr/bin/env python3
"""Design aid for the backdrop art (show/assets/backdrop_art.inc).

Draws the party's name with a broad-nib pen, shades it as embossed copper and
adds a flat golden ring above its middle, then prints the picture as text art
in the legend of show/assets/backdrop.cpp, using every colour of that legend.
The art file is what the program compiles; regenerate it after changing this
script:

    tools/design_backdrop.py > show/assets/backdrop_art.inc
"""
import math
import random

W, H = 320, 64
LETTER_TOP, LETTER_BOTTOM = 7, 63
LEFT, RIGHT = 1, 318
RING_LEFT, RING_RIGHT, RING_TOP, RING_BOTTOM = 111, 199, 5, 19

random.seed(1996)

# Letter shapes in a unit box (x right, y down), each a list of pen strokes.
LETTERS = {
    "R": [[(0.18, 0.04), (0.16, 0.55), (0.14, 0.97)],
          [(0.10, 0.06), (0.45, 0.02), (0.78, 0.08), (0.88, 0.24), (0.78, 0.42), (0.45, 0.50), (0.20, 0.50)],
          [(0.42, 0.50), (0.62, 0.70), (0.78, 0.90), (1.00, 0.98)]],
    "I": [[(0.52, 0.06), (0.50, 0.55), (0.48, 0.95)],
          [(0.10, 0.05), (0.50, 0.03), (0.92, 0.00)],
          [(0.06, 0.99), (0.48, 0.97), (0.90, 0.95)]],
    "D": [[(0.18, 0.05), (0.16, 0.55), (0.14, 0.96)],
          [(0.08, 0.06), (0.50, 0.02), (0.84, 0.16), (0.96, 0.45), (0.88, 0.78), (0.55, 0.96), (0.06, 0.98)]],
    "E": [[(0.18, 0.05), (0.16, 0.55), (0.14, 0.96)],
          [(0.08, 0.06), (0.50, 0.03), (0.92, 0.00)],
          [(0.16, 0.50), (0.45, 0.49), (0.72, 0.46)],
          [(0.06, 0.98), (0.50, 0.97), (0.96, 0.93)]],
    "U": [[(0.10, 0.02), (0.14, 0.45), (0.16, 0.75), (0.30, 0.94), (0.52, 0.99), (0.74, 0.92), (0.86, 0.70), (0.88, 0.35), (0.90, 0.02)],
          [(0.90, 0.40), (0.92, 0.80), (1.00, 0.98)]],
}

WORD = "RIDEDUR"
WIDTHS = [46, 24, 46, 40, 46, 44, 48]
TOPS = [7, 13, 20, 24, 20, 13, 7]     # the middle letters sink under the ring
GAP = 4
SLANT = 0.18                          # italic lean: pixels right per pixel up
PEN_WIDTH, PEN_THICK, PEN_ANGLE = 11.5, 4.0, math.radians(35)


def catmull_rom(points, steps=40):
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t +
                                    (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    out.append(points[-1])
    return out


def pen_stamp(mask, cx, cy, width, thick, angle):
    ca, sa = math.cos(angle), math.sin(angle)
    r = int(width / 2 + 2)
    for y in range(int(cy) - r, int(cy) + r + 2):
        for x in range(int(cx) - r, int(cx) + r + 2):
            if 0 <= x < W and 0 <= y < H:
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u = dx * ca - dy * sa
                v = dx * sa + dy * ca
                if (u / (width / 2)) ** 2 + (v / (thick / 2)) ** 2 <= 1.0:
                    mask[y][x] = True


def draw_word():
    mask = [[False] * W for _ in range(H)]
    total = sum(WIDTHS) + GAP * (len(WORD) - 1)
    x0 = LEFT + 4
    scale_x = (RIGHT - LEFT - 8 - SLANT * (LETTER_BOTTOM - LETTER_TOP)) / total
    for letter, width, top in zip(WORD, WIDTHS, TOPS):
        w = width * scale_x
        h = LETTER_BOTTOM - 3 - top - 2
        for stroke in LETTERS[letter]:
            pts = []
            for (u, v) in stroke:
                y = top + 3 + v * h
                x = x0 + u * w + SLANT * (LETTER_BOTTOM - y)
                pts.append((x + random.uniform(-0.7, 0.7), y + random.uniform(-0.5, 0.5)))
            path = catmull_rom(pts)
            n = len(path)
            for i, (x, y) in enumerate(path):
                # The pen presses harder in the middle of a stroke.
                press = 0.85 + 0.25 * math.sin(math.pi * i / max(1, n - 1))
                pen_stamp(mask, x, y, PEN_WIDTH * press, PEN_THICK * press, PEN_ANGLE)
        x0 += w + GAP * scale_x
    return mask


def fit(mask):
    """Stretches the lettering so that it spans exactly LEFT..RIGHT, LETTER_TOP..LETTER_BOTTOM."""
    xs = [x for y in range(H) for x in range(W) if mask[y][x]]
    ys = [y for y in range(H) for x in range(W) if mask[y][x]]
    x_lo, x_hi, y_lo, y_hi = min(xs), max(xs), min(ys), max(ys)
    out = [[False] * W for _ in range(H)]
    for y in range(LETTER_TOP, LETTER_BOTTOM + 1):
        sy = y_lo + (y - LETTER_TOP) * (y_hi - y_lo) / (LETTER_BOTTOM - LETTER_TOP)
        for x in range(LEFT, RIGHT + 1):
            sx = x_lo + (x - LEFT) * (x_hi - x_lo) / (RIGHT - LEFT)
            out[y][x] = mask[int(round(sy))][int(round(sx))]
    return out


def depth(mask, cap=4):
    d = [[0] * W for _ in range(H)]
    for y in range(H):
        for x in range(W):
            if mask[y][x]:
                d[y][x] = cap
    for _ in range(cap):
        nd = [row[:] for row in d]
        for y in range(H):
            for x in range(W):
                if d[y][x]:
                    m = min(d[yy][xx] if 0 <= yy < H and 0 <= xx < W else 0
                            for yy in (y - 1, y, y + 1) for xx in (x - 1, x, x + 1))
                    nd[y][x] = min(d[y][x], m + 1)
        d = nd
    return d


def shade_lettering(mask, art):
    d = depth(mask)
    for y in range(H):
        for x in range(W):
            if not mask[y][x]:
                continue
            t = (y - LETTER_TOP) / (LETTER_BOTTOM - LETTER_TOP)
            base = 1 + t * 14
            g = lambda xx, yy: d[yy][xx] if 0 <= yy < H and 0 <= xx < W else 0
            light = (g(x + 1, y + 1) - g(x - 1, y - 1)) + 0.5 * (g(x, y + 1) - g(x, y - 1))
            k = int(round(base - 3.0 * light))
            if d[y][x] == 1 and light <= 0:
                k += 3  # the rim away from the light
            art[y][x] = "abcdefghijklmnopqrstuvw"[max(0, min(22, k))]


def drop_shadow(mask, art, dx=2, dy=2):
    """A dark copper shadow down and to the right, kept inside the lettering's box."""
    for y in range(LETTER_TOP, LETTER_BOTTOM + 1):
        for x in range(LEFT, RIGHT + 1):
            sx, sy = x - dx, y - dy
            if 0 <= sy < H and 0 <= sx < W and mask[sy][sx] and not mask[y][x]:
                art[y][x] = "u"


def draw_ring(art):
    cx = (RING_LEFT + RING_RIGHT + 1) / 2
    cy = (RING_TOP + RING_BOTTOM + 1) / 2
    a_out, b_out = (RING_RIGHT - RING_LEFT + 1) / 2, (RING_BOTTOM - RING_TOP + 1) / 2
    a_in, b_in = a_out * 0.72, b_out * 0.45
    lift = 1.2  # the hole sits high: the near side of the ring looks wider
    light = math.radians(-120)  # from the upper left
    for y in range(RING_TOP, RING_BOTTOM + 1):
        for x in range(RING_LEFT, RING_RIGHT + 1):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r_out = (dx / a_out) ** 2 + (dy / b_out) ** 2
            r_in = (dx / a_in) ** 2 + ((dy + lift) / b_in) ** 2
            if r_out > 1.0 or r_in < 1.0:
                continue
            theta = math.atan2(dy / b_out, dx / a_out)
            facing = math.cos(theta - light)          # 1 towards the light
            # Position across the band: 0 at the inner edge, 1 at the outer.
            ro, ri = math.sqrt(r_out), math.sqrt(r_in)
            across = (ri - 1) / ((ri - 1) + (1 - ro) + 1e-9)
            k = 0.3 + 1.8 * (1 - facing) + 1.4 * abs(across - 0.45) * 2
            if facing > 0.75 and 0.35 < across < 0.65:
                k -= 1.5  # the glint
            if 1 - ro < 0.05 or ri - 1 < 0.08:
                k += 1.5 + 0.8 * (1 - facing)  # the rims, darkest away from the light
            art[y][x] = "123456789"[max(0, min(8, int(round(k))))]


def main():
    art = [["."] * W for _ in range(H)]
    art[0] = ["="] * W
    letters = fit(draw_word())
    drop_shadow(letters, art)
    shade_lettering(letters, art)
    draw_ring(art)
    print("// The backdrop, 64 rows of 320 pixels, one character each (legend in")
    print("// backdrop.cpp): '.' black, '=' the top line (178), '1'-'9' the ring's")
    print("// yellows (71-79), 'a'-'w' the lettering's coppers (201-223).")
    for row in art:
        print('    "%s",' % "".join(row))


main()
