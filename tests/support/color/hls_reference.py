#!/usr/bin/env python3
"""Writes colorsys.hls_to_rgb for every hue 0-359, lightness 0-100 and saturation 0-100, in that
nesting, as three little-endian 16-bit channels each in hundredths of a unit of 0-255."""
import colorsys
import struct
import sys

out = bytearray()
for hue in range(360):
    for lightness in range(101):
        for saturation in range(101):
            rgb = colorsys.hls_to_rgb(hue / 360, lightness / 100, saturation / 100)
            out += struct.pack("<3H", *(round(c * 25500) for c in rgb))
sys.stdout.buffer.write(out)
