"""Converts an X window dump (Xvfb's -fbdir screen file, 24/32-bit TrueColor) to PNG.

usage: xwd-to-png.py DUMP PNG [X Y WIDTH HEIGHT]   (the last four: a part of the screen)
"""
import struct
import sys
import zlib


def main(source, target, crop=None):
    data = open(source, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit(f'xwd2png: unsupported dump (version {version}, format {pixmap_format}, {bits_per_pixel} bpp)')
    pixels = data[header_size + 12 * ncolors:]
    order = '<' if byte_order == 0 else '>'

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    left, top = 0, 0
    if crop:
        left, top = max(0, crop[0]), max(0, crop[1])
        width, height = min(crop[2], width - left), min(crop[3], height - top)
    rows = []
    for y in range(top, top + height):
        start = y * bytes_per_line + 4 * left
        values = struct.unpack(f'{order}{width}I', pixels[start:start + 4 * width])
        row = bytearray(b'\0')
        for v in values:
            row += bytes(((v >> rs) & 255, (v >> gs) & 255, (v >> bs) & 255))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
    open(target, 'wb').write(png)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3:7]] if len(sys.argv) >= 7 else None)
