#!/usr/bin/python3
"""Writes free TrueType faces under the names of the Windows faces the program
shows its bitmap design faces in, for a Wine prefix's Fonts folder:
Liberation Sans as "Microsoft Sans Serif" (micross.ttf) and Liberation Mono as
"Lucida Console" (lucon.ttf). Their shapes and metrics are Liberation's; what
the tests need is a real scalable face of that name.
named_fonts.py <output folder>"""
import os
import sys

from fontTools.ttLib import TTFont

FACES = [
    ("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
     "micross.ttf", "Microsoft Sans Serif", "MicrosoftSansSerif"),
    ("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
     "lucon.ttf", "Lucida Console", "LucidaConsole"),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for source, file, family, postscript in FACES:
        font = TTFont(source)
        for record in font["name"].names:
            if record.nameID in (1, 4, 16):
                record.string = family
            elif record.nameID == 6:
                record.string = postscript
            elif record.nameID == 3:
                record.string = family + " (Liberation, renamed)"
        font.save(os.path.join(out, file))


if __name__ == "__main__":
    main()
