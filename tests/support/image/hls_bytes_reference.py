#!/usr/bin/env python3
"""Writes colorsys.rgb_to_hls of every colour whose channels step by 5, red outermost, as three
little-endian 16-bit values: hue x 252, saturation x 255 and lightness x 255, each in hundredths."""
import colorsys
import struct
import sys

out = bytearray()
for red in range(0, 256, 5):
    for green in range(0, 256, 5):
        for blue in range(0, 256, 5):
            h, l, s = colorsys.rgb_to_hls(red / 255, green / 255, blue / 255)
            out += struct.pack("<3H", round(h * 25200), round(s * 25500), round(l * 25500))
sys.stdout.buffer.write(out)
