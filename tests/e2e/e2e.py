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


# ---------------------------------------------------------------- settings

PANEL = (0, 100, 255)
SELECTED = (255, 0, 0)
OPTION = (51, 204, 204)
SETTING_ROWS = [  # y, options as (x, text, value)
    (300, [(330, "clear"), (400, "shiny"), (470, "woody"), (540, "smiley")]),
    (340, [(330, "500"), (400, "200"), (470, "100"), (540, "50")]),
    (380, [(330, "3"), (400, "4"), (470, "5")]),
    (420, [(330, "1"), (400, "0")]),
    (460, [(330, "1"), (400, "0")]),
]
SETTING_KEYS = ["BallScheme", "Time", "NrOfBalls", "Effects", "Sound"]


def settings_file(values):
    """The settings file's exact bytes for the values of the five rows."""
    credit = constant_args["credit"]
    body = "\nBallScheme = %s\nEffects = %s\nSound = %s\nNrOfBalls = %s\nTime = %s" % (
        values[0], values[3], values[4], values[2], values[1])
    return ("# Setup file for corrivane\n# %s\n#\n# AUTOMATICALLY GENERATED BY CORRIVANE\n"
            "# SO DO NOT CHANGE ANYTHING HERE DIRECTLY\n" % credit + body).encode()


constant_args = {}


def option_box(x, y):
    return (x, y, 68, 31)


def settings_show(values):
    """A screen test: every row shows exactly the option of its value in the
    selected colour and the others in the option colour."""
    def test(shot):
        if not shot.is_colour(160, 210, PANEL):
            return False
        for row, (y, options) in enumerate(SETTING_ROWS):
            for x, value in options:
                red = shot.count(option_box(x, y), SELECTED)
                cyan = shot.count(option_box(x, y), OPTION)
                if value == values[row]:
                    if red < 20 or cyan:
                        return False
                elif cyan < 20 or red:
                    return False
        return True
    return test


def enter_settings(s, values):
    s.click(*MENU_POINTS[1])
    return s.wait_for(settings_show(values), "the settings screen showing %s" % (values,))


def choose(s, values, row, option):
    y, options = SETTING_ROWS[row]
    x, value = options[option]
    s.click(x + 20, y + 12)
    values[row] = value
    s.wait_for(settings_show(values), "row %d showing %s" % (row + 1, value))


def scenario_settings(s, args):
    """Every option of every row; okay, Escape and the close request each
    leave the screen and write the file, and the program goes on."""
    constant_args["credit"] = constant(args, "kTeamCredit")
    s.start()
    wait_menu(s)
    values = ["shiny", "100", "4", "1", "1"]
    enter_settings(s, values)
    check(not os.path.exists(s.path(".corrivanerc")), "the settings file was written before leaving")
    # Every option once, each row ending away from its default.
    for row, (_, options) in enumerate(SETTING_ROWS):
        order = list(range(len(options)))
        order.remove([v for _, v in options].index(values[row]))
        for option in order:
            choose(s, values, row, option)
    check(values == ["smiley", "50", "5", "0", "0"], "unexpected end of the walk: %s" % values)
    # A click between two rows and one beside the okay button change nothing.
    before = s.shot()
    s.click(350, 335)
    s.click(519, 450)
    check(s.settle().pixels == before.pixels, "a click outside every option changed the screen")

    s.click(570, 455)  # okay
    wait_menu(s)
    check(s.read(".corrivanerc") == settings_file(values), "after okay: %r" % s.read(".corrivanerc"))

    enter_settings(s, values)
    choose(s, values, 0, 2)  # woody
    choose(s, values, 1, 1)  # 200 sec
    s.move(570, 455)  # Escape with the pointer on okay: leaves, changes nothing more
    s.press("Escape")
    wait_menu(s)
    check(s.read(".corrivanerc") == settings_file(values), "after Escape: %r" % s.read(".corrivanerc"))

    enter_settings(s, values)
    choose(s, values, 2, 0)  # 3 balls
    choose(s, values, 4, 0)  # music on
    s.close_request()
    wait_menu(s)
    check(s.alive(), "a close request in the settings screen ended the program")
    check(s.read(".corrivanerc") == settings_file(values), "after the close request: %r" %
          s.read(".corrivanerc"))

    # Leaving without a change writes the file all the same.
    os.remove(s.path(".corrivanerc"))
    enter_settings(s, values)
    s.press("Escape")
    wait_menu(s)
    check(s.read(".corrivanerc") == settings_file(values), "after leaving unchanged")

    s.click(*MENU_POINTS[3])
    check_exit(s, NO_CONFIG + farewell(args), "Exit after the settings")


# ---------------------------------------------------------------- about screen

CREDIT_FINAL = (66, 198, 198)
THANKS = [(18, 155, 330, "Thanks to :"),
          (18, 155, 360, " The LorventBBS, Hask Dastrow, Zelko Vrane, Tirra Quellmar,"),
          (18, 155, 390, " Osrik Tolk, Vonni Haldrup, Wenmar, Pellka and Zelko Prenn")]


def about_done(s, args):
    texts = [(100, 155, 60, "Corrivane"), (28, 155, 180, "a Lorvent Entertainment production"),
             (20, 200, 250, constant(args, "kTeamCredit"))] + THANKS

    def test(shot):
        # Every credit in its final colour; the texts may lie over the picture.
        return all(s.shows_text(shot, *t, CREDIT_FINAL, exclusive=False) for t in texts)
    return test


def scenario_about(s, args):
    """The about screen runs to its last credit, waits, and a key ends it."""
    s.start()
    wait_menu(s)
    s.click(*MENU_POINTS[2])
    done = s.wait_for(about_done(s, args), "every credit in its final colour", timeout=60)
    # It waits: pointer motion changes nothing.
    s.move(600, 100)
    s.move(100, 500)
    check(s.settle(0.6).pixels == done.pixels, "the finished about screen changed without a key")
    s.press("x")
    wait_menu(s)
    s.press("Escape")
    check_exit(s, NO_CONFIG + farewell(args), "Escape after the about screen")


def scenario_about_early(s, args):
    """A mouse button pressed during the animation ends the about screen as
    soon as its last credit is drawn; a close request then only ends the
    next about screen, not the program."""
    s.start()
    wait_menu(s)
    s.click(*MENU_POINTS[2])
    time.sleep(0.3)
    s.click(400, 300, button=3)
    wait_menu(s)
    s.click(*MENU_POINTS[2])
    s.wait_for(about_done(s, args), "the second about screen finished", timeout=60)
    s.close_request()
    wait_menu(s)
    check(s.alive(), "a close request in the about screen ended the program")
    s.close_request()
    check_exit(s, NO_CONFIG + farewell(args), "close request after the about screen")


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
