#!/usr/bin/python3
"""Shows a picture as an operator without green cones (deuteranopia) sees it.

Usage: tools/deuteranopia.py PICTURE.png... (writes PICTURE-deuteranopia.png)
       tools/deuteranopia.py --colours '#dc0000' '#b8b8b8' ...

The simulation is Machado, Oliveira and Fernandes' (2009) at full severity,
applied to linear RGB. For colours it prints each one's lightness (CIE L*)
as seen with full colour vision and as simulated: two fills that must be
told apart without hue need lightnesses some 20 apart.
"""
import sys

import numpy
from PIL import Image

DEUTERANOPIA = numpy.array([
    [0.367322, 0.860646, -0.227968],
    [0.280085, 0.672501, 0.047413],
    [-0.011820, 0.042940, 0.968881],
])
LUMINANCE = numpy.array([0.2126, 0.7152, 0.0722])


def linear(srgb):
    srgb = srgb / 255.0
    return numpy.where(srgb <= 0.04045, srgb / 12.92, ((srgb + 0.055) / 1.055) ** 2.4)


def encoded(rgb):
    rgb = numpy.clip(rgb, 0.0, 1.0)
    srgb = numpy.where(rgb <= 0.0031308, rgb * 12.92, 1.055 * rgb ** (1 / 2.4) - 0.055)
    return numpy.round(srgb * 255.0).astype(numpy.uint8)


def simulated(srgb):
    return encoded(linear(srgb) @ DEUTERANOPIA.T)


def lightness(srgb):
    y = linear(numpy.asarray(srgb, dtype=float)) @ LUMINANCE
    return 116 * numpy.cbrt(y) - 16 if y > 0.008856 else 903.3 * y


def show_colours(names):
    for name in names:
        rgb = numpy.array([int(name.lstrip('#')[i:i + 2], 16) for i in (0, 2, 4)], dtype=float)
        seen = simulated(rgb)
        print(f"{name}: L* {lightness(rgb):5.1f}, as deuteranopia sees it "
              f"#{seen[0]:02x}{seen[1]:02x}{seen[2]:02x} L* {lightness(seen):5.1f}")


def convert_picture(path):
    picture = numpy.asarray(Image.open(path).convert('RGB'), dtype=float)
    target = path[:-4] + '-deuteranopia.png' if path.endswith('.png') else path + '-deuteranopia.png'
    Image.fromarray(simulated(picture)).save(target)
    print(f"wrote {target}")


def main(arguments):
    if not arguments or arguments[0] in ('-h', '--help'):
        print(__doc__.strip())
        return 0 if arguments else 64
    if arguments[0] == '--colours':
        show_colours(arguments[1:])
        return 0
    for path in arguments:
        convert_picture(path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
