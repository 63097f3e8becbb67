#!/usr/bin/python3
"""Make every data file of Corrivane under data/ from code.

Run from anywhere:  /usr/bin/python3 tools/make_data.py [--only NAME...]
Everything is deterministic, so running it again gives identical files.
Needs Debian's python3, python3-pil, python3-numpy and fonts-freefont-ttf.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from datagen import balls, fonts, music, pictures, sounds  # noqa: E402

DATA = os.path.join(os.path.dirname(HERE), "data")


def write_music(data_dir):
    for rel, make in music.SONGS.items():
        path = os.path.join(data_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(make())


STEPS = {
    "fonts": fonts.write_all,
    "pictures": pictures.write_all,
    "balls": balls.write_all,
    "sounds": sounds.write_all,
    "music": write_music,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--only", nargs="*", choices=sorted(STEPS),
                    help="make only these groups")
    ap.add_argument("--out", default=DATA, help="output folder (default data/)")
    args = ap.parse_args()
    for name, step in STEPS.items():
        if args.only and name not in args.only:
            continue
        print("making", name)
        step(args.out)


if __name__ == "__main__":
    main()
