#!/usr/bin/python3
"""End-to-end scenarios: the built game in a real window, played as a player
would, checked by pixel, by the exact bytes of its files and console output
and by its exit status.

Usage: e2e.py SCENARIO --game PATH --data DIR --source DIR --fixed-time LIB --render-text PATH
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from player import Board, Failure, Session, check, play_greedy, read_png, rgb565  # noqa: E402

VERSION = "0.32"
REST = (200, 0, 33)
POINTED = (120, 20, 20)
MENU_BOXES = [(300, 245, 221, 46), (300, 305, 221, 46), (300, 365, 221, 46), (300, 425, 221, 46)]
MENU_POINTS = [(410, 268), (410, 328), (410, 388), (410, 448)]
NO_CONFIG = b"\nNo config file found. Loading defaults\n"


def constant(args, name):
    text = open(os.path.join(args.source, "src/frontend/constants.h")).read()
    return re.search(name + r' = "([^"]*)"', text).group(1)


def farewell(args):
    return ("\nThanks for using Corrivane ver. %s\nVisit %s\n" % (VERSION, constant(args, "kProjectAddress"))).encode()


# ---------------------------------------------------------------- menu


def menu_counts(shot):
    return [(shot.count(box, REST), shot.count(box, POINTED)) for box in MENU_BOXES]


def menu_at_rest(shot):
    return all(rest > 40 and pointed == 0 for rest, pointed in menu_counts(shot))


def wait_menu(s):
    return s.wait_for(menu_at_rest, "the main menu with every item at rest")


def check_exit(s, stdout, what):
    status = s.wait_exit()
    check(status == 0, "%s: exit status %s\n%s" % (what, status, s.streams_text()))
    check(s.stdout() == stdout, "%s: stdout %r, expected %r" % (what, s.stdout(), stdout))
    check(s.stderr() == b"", "%s: stderr %r" % (what, s.stderr()))


def scenario_menu(s, args):
    """Caption, the items' colours under the pointer, a click in a gap, Exit."""
    s.start()
    check(s.caption() == "Corrivane  v." + VERSION, "caption %r" % s.caption())
    rest_shot = wait_menu(s)
    counts = menu_counts(rest_shot)
    # The version in its colour at the bottom right.
    check(s.shows_text(rest_shot, 25, 640, 560, "V. ", REST), "the text 'V. ' of the version")
    check(s.shows_text(rest_shot, 25, 670, 560, VERSION, REST), "the version number")

    for i, (x, y) in enumerate(MENU_POINTS):
        s.move(x, y)

        def pointed(shot, i=i):
            c = menu_counts(shot)
            return c[i] == (0, counts[i][0]) and all(c[j] == counts[j] for j in range(4) if j != i)

        s.wait_for(pointed, "item %d in the pointed colour, the others at rest" % (i + 1))
        # The gap below the item resets every item.
        s.move(x, y + 30)
        s.wait_for(lambda shot: menu_counts(shot) == counts, "every item back at rest in the gap")

    # The exact edges of the first box: x 299 is outside, 300 inside.
    s.move(299, 268)
    s.move(300, 268)
    s.wait_for(lambda shot: menu_counts(shot)[0] == (0, counts[0][0]), "New game pointed at x 300")
    s.move(299, 268)
    s.wait_for(lambda shot: menu_counts(shot) == counts, "New game at rest at x 299")

    # A click in a gap changes nothing and leaves the menu up.
    s.move(400, 300)
    before = s.settle()
    s.click(400, 300)
    after = s.settle(0.6)
    check(s.alive(), "the game ended on a click in a gap")
    check(after.pixels == before.pixels, "a click in a gap changed the screen")
    check(not os.listdir(s.home), "the menu wrote into HOME: %s" % os.listdir(s.home))

    s.click(*MENU_POINTS[3])
    check_exit(s, NO_CONFIG + farewell(args), "Exit")
    check(not os.listdir(s.home), "no settings file is made at start-up or exit")


def scenario_menu_escape(s, args):
    """Escape in the menu ends the program like Exit; other keys do nothing."""
    s.start()
    before = wait_menu(s)
    s.move(10, 10)
    s.press("Return", "space", "Down", "a")
    after = s.settle(0.6)
    check(s.alive() and after.pixels == before.pixels, "a key other than Escape acted in the menu")
    s.press("Escape")
    check_exit(s, NO_CONFIG + farewell(args), "Escape")


def scenario_menu_close(s, args):
    """The window's close request ends the program like Exit."""
    s.start()
    wait_menu(s)
    s.close_request()
    check_exit(s, NO_CONFIG + farewell(args), "close request")


SCENARIOS = {name[len("scenario_"):]: fn for name, fn in globals().items() if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--game", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--fixed-time", dest="fixed_time", required=True)
    parser.add_argument("--render-text", dest="render_text", required=True)
    args = parser.parse_args()
    for name in ("game", "data", "source", "fixed_time", "render_text"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    s = Session(args, args.scenario)
    try:
        SCENARIOS[args.scenario](s, args)
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        if s.proc is not None:
            print(s.streams_text(), file=sys.stderr)
        return 1
    finally:
        s.stop()
    print("passed: " + args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
