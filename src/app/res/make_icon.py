#!/usr/bin/env python3
"""Draws the program icon (a screen over a blue disc) and writes tallix.ico.

Run once by hand when the picture changes; the .ico is kept in the repository.
"""
import struct
import sys


def pixel(x, y, n):
    # Coordinates in a 0..1 square, sampled at the pixel centre.
    u, v = (x + 0.5) / n, (y + 0.5) / n
    dx, dy = u - 0.5, v - 0.5
    if dx * dx + dy * dy > 0.49 * 0.49:
        return (0, 0, 0, 0)
    # Screen: white frame with a dark face, on a stand.
    if 0.22 <= u <= 0.78 and 0.24 <= v <= 0.62:
        if 0.27 <= u <= 0.73 and 0.29 <= v <= 0.57:
            return (40, 60, 80, 255) if v > 0.43 else (70, 160, 90, 255)
        return (245, 245, 245, 255)
    if 0.45 <= u <= 0.55 and 0.62 < v <= 0.72:
        return (245, 245, 245, 255)
    if 0.33 <= u <= 0.67 and 0.72 < v <= 0.77:
        return (245, 245, 245, 255)
    return (30, 90, 190, 255)


def image(n):
    rows = []
    for y in reversed(range(n)):  # bottom-up
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            rows.append(struct.pack("BBBB", b, g, r, a))
    xor = b"".join(rows)
    mask_stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(mask_stride)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + bytes(mask)


def main(path):
    sizes = [16, 32, 48]
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tallix.ico")
