"""The game's font: FreeSerifBold from Debian's fonts-freefont-ttf."""
import os
import shutil

FONT = "/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf"
COPYRIGHT = "/usr/share/doc/fonts-freefont-ttf/copyright"

HEADER = """FreeSerifBold.ttf comes from GNU FreeFont, as packaged by Debian
(package fonts-freefont-ttf).  The font is free software under the GNU GPL
version 3 or later, with the special font exception: embedding the font in a
document does not by itself make that document subject to the GPL.

The copyright and licence text below is Debian's copyright file for the
package, copied unchanged.

"""


def write_all(data_dir):
    dest = os.path.join(data_dir, "fonts")
    os.makedirs(dest, exist_ok=True)
    shutil.copyfile(FONT, os.path.join(dest, "FreeSerifBold.ttf"))
    with open(COPYRIGHT, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(dest, "COPYING.FreeFont"), "w", encoding="utf-8") as f:
        f.write(HEADER + text)
