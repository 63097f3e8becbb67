#!/usr/bin/python3
"""End-to-end scenarios: the built game in a real window, played as a player
would, checked by pixel, by the exact bytes of its files and console output
and by its exit status.

Usage: e2e.py SCENARIO --game PATH --data DIR --fixed-time LIB --render-text PATH
       e2e.py --list

A scenario is a function scenario_NAME below: this file is the one list of
them, and the build registers one test for each name that --list prints.
"""

import argparse
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from player import (ANSWER, SHOW, Board, BoardLook, Failure, Pointing, Session,  # noqa: E402
                    cell_centre, check, play_greedy)

REST = (200, 0, 33)
POINTED = (120, 20, 20)
MENU_BOXES = [(300, 245, 221, 46), (300, 305, 221, 46), (300, 365, 221, 46), (300, 425, 221, 46)]
MENU_POINTS = [(410, 268), (410, 328), (410, 388), (410, 448)]
NO_CONFIG = b"\nNo config file found. Loading defaults\n"


def build_constants(render_text):
    """The game's texts that the scenarios expect (kVersion, kProjectAddress,
    kTeamCredit), as the build has them: the text renderer prints them."""
    out = subprocess.run([render_text, "--constants"], capture_output=True, text=True, timeout=30, check=True)
    return dict(line.split("=", 1) for line in out.stdout.splitlines())


def constant(args, name):
    return args.constants[name]


def farewell(args):
    return ("\nThanks for using Corrivane ver. %s\nVisit %s\n" %
            (constant(args, "kVersion"), constant(args, "kProjectAddress"))).encode()


# ---------------------------------------------------------------- menu


def menu_counts(shot):
    return [(shot.count(box, REST), shot.count(box, POINTED)) for box in MENU_BOXES]


def menu_at_rest(shot):
    return all(rest > 40 and pointed == 0 for rest, pointed in menu_counts(shot))


def wait_menu(s):
    """Waits for the whole menu: every item at rest, then the version, which
    the menu draws last."""
    version = constant(s.args, "kVersion")

    def whole(shot):
        return (menu_at_rest(shot) and s.shows_text(shot, 25, 640, 560, "V. ", REST)
                and s.shows_text(shot, 25, 670, 560, version, REST))
    return s.wait_for(whole, "the main menu with every item at rest and the version", timeout=SHOW)


def check_exit(s, stdout, what):
    status = s.wait_exit()
    check(status == 0, "%s: exit status %s\n%s" % (what, status, s.streams_text()))
    check(s.stdout() == stdout, "%s: stdout %r, expected %r" % (what, s.stdout(), stdout))
    check(s.stderr() == b"", "%s: stderr %r" % (what, s.stderr()))


def scenario_menu(s, args):
    """Caption, the items' colours under the pointer, a click in a gap, Exit."""
    s.start()
    check(s.caption() == "Corrivane  v." + constant(args, "kVersion"), "caption %r" % s.caption())
    rest_shot = wait_menu(s)
    counts = menu_counts(rest_shot)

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
    return s.wait_for(settings_show(values), "the settings screen showing %s" % (values,), timeout=SHOW)


def choose(s, values, row, option):
    y, options = SETTING_ROWS[row]
    x, value = options[option]
    s.click(x + 20, y + 12)
    values[row] = value
    s.wait_for(settings_show(values), "row %d showing %s" % (row + 1, value))


def scenario_settings(s, args):
    """Every option of every row; okay, Escape and the close request each
    leave the screen and write the file, and the program goes on."""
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
    done = s.wait_for(about_done(s, args), "every credit in its final colour", timeout=SHOW)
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
    s.wait_for(about_done(s, args), "the second about screen finished", timeout=SHOW)
    s.close_request()
    wait_menu(s)
    check(s.alive(), "a close request in the about screen ended the program")
    s.close_request()
    check_exit(s, NO_CONFIG + farewell(args), "close request after the about screen")


# ---------------------------------------------------------------- games

SCORE_COLOUR = (50, 50, 150)
INFO = (51, 204, 204)
FIELDS = {  # point size, text position, rectangle, colour
    "timer": (27, 290, 23, (285, 20, 80, 40), SCORE_COLOUR),
    "total": (27, 555, 23, (550, 20, 80, 40), SCORE_COLOUR),
    "current score": (20, 312, 513, (307, 510, 50, 30), INFO),
    "current balls": (20, 312, 543, (307, 540, 50, 30), INFO),
    "last score": (20, 565, 513, (560, 510, 50, 30), INFO),
    "last balls": (20, 565, 543, (560, 540, 50, 30), INFO),
}
LABELS = [(30, 190, 20, "Timer : ", SCORE_COLOUR), (30, 390, 20, "Total score : ", SCORE_COLOUR),
          (23, 150, 510, "Current score  : ", INFO), (23, 150, 540, "Current balls   : ", INFO),
          (23, 440, 510, "Last score  : ", INFO), (23, 440, 540, "Last balls   : ", INFO)]
OFF_BOARD = (750, 300)
TABLE_TEXT = (0, 100, 100)
DEFAULT_NAMES = ["Edvin", "Brimwald", "Quess", "Tirra", "Vonni", "Hask", "Pellka", "Wenmar", "LorventBBS",
                 "Krell"]
DEFAULT_BASES = [14000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000]


def fields_wrong(s, shot, values):
    for name, value in values.items():
        size, x, y, rect, colour = FIELDS[name]
        if not s.shows_text(shot, size, x, y, str(value), colour, region=rect):
            return "the %s field does not show %s" % (name, value)
    return None


class Player:
    """A player who knows the deal: follows the game's rules move by move and
    checks the board and the score fields on screen after each."""

    def __init__(self, s, board, scheme, colours):
        self.s = s
        self.board = board
        self.look = BoardLook(s.data, scheme, colours)
        self.p = Pointing()
        self.total = 0
        self.last = (0, 0)  # balls, score

    def values(self):
        return {"timer": 0, "total": self.total, "current balls": self.p.current,
                "current score": self.p.current ** 2, "last balls": self.last[0], "last score": self.last[1]}

    def expect_screen(self, what, timeout=ANSWER):
        def describe(shot):
            return self.look.mismatch(shot, self.board, self.p.lit) or fields_wrong(self.s, shot, self.values())
        return self.s.expect(describe, what, timeout)

    def point(self, cell):
        if cell is None:
            self.s.move(*OFF_BOARD)
        else:
            self.s.move(*cell_centre(*cell))
        self.p.motion(self.board, cell)
        return self.expect_screen("the highlight after pointing at %s" % (cell,))

    def click(self, button=1):
        n = self.p.click(self.board)
        if n:
            self.total += n * n
            self.last = (n, n * n)
        self.s.xdo("click", button)
        return n


def start_game(s, scheme, colours, seconds, settings=None):
    s.write(".corrivanerc", settings or settings_file([scheme, "100", str(colours), "1", "0"]))
    s.start(fixed_time=seconds)
    wait_menu(s)
    s.click(*MENU_POINTS[0])
    player = Player(s, Board.dealt(seconds, colours), scheme, colours)

    def first_screen(shot):
        for size, x, y, text, colour in LABELS:
            if not s.shows_text(shot, size, x, y, text, colour, exclusive=False):
                return "label %r missing" % text
        return player.look.mismatch(shot, player.board, set()) or fields_wrong(s, shot, player.values())
    s.expect(first_screen, "the dealt board, its labels and every field at 0", timeout=SHOW)
    return player


def play_to_the_end(player):
    """Greedy play, checking the screen after every pointer move and click.
    Returns the reason the game ended with."""
    board = player.board
    while board.status() == 0:
        target = min(max(board.groups(), key=len))
        player.point(target)
        player.click()
        if board.status() == 0:
            # The balls fall and the columns close: one of the game's own shows.
            player.expect_screen("the board after removing a group at %s" % (target,), timeout=SHOW)
    return "Playfield cleared" if board.status() == 2 else "No more connections"


def expect_finish(s, reason, total, bonus):
    texts = [(40, 220, 160, "- GAME FINISHED -"), (20, 310, 200, reason),
             (20, 250, 255, "Score                 :"), (20, 250, 290, "Clear bonus      :"),
             (20, 420, 255, str(total)), (20, 420, 290, str(bonus)),
             (25, 250, 340, "Total score   :"), (25, 420, 340, str(total + bonus))]

    def describe(shot):
        for t in texts:
            if not s.shows_text(shot, *t, INFO):
                return "finish text %r missing" % (t[3],)
        return None
    return s.expect(describe, "the finish screen", timeout=SHOW)


def table_file(credit, rows):
    lines = "".join("%s;%d;\n" % r for r in rows)
    return ("# Highscorefile for corrivane\n# %s\n#\n# AUTOMATICALLY GENERATED BY CORRIVANE\n"
            "# SO DO NOT CHANGE ANYTHING HERE DIRECTLY\n" % credit + lines).encode()


def default_rows(colours):
    return [(n, b // colours) for n, b in zip(DEFAULT_NAMES, DEFAULT_BASES)]


def expect_table(s, rows):
    def describe(shot):
        for i, (name, score) in enumerate(rows):
            y = 185 + 27 * i
            for x, text in ((200, str(i + 1)), (260, name), (430, str(score)), (490, "points")):
                if not s.shows_text(shot, 20, x, y, text, TABLE_TEXT, exclusive=False):
                    return "row %d: %r missing" % (i + 1, text)
        return None
    return s.expect(describe, "the high-score table", timeout=SHOW)


def with_entry(rows, name, score):
    """The table after the sort takes a new entry in."""
    out = list(rows)
    place = next((i for i, (_, sc) in enumerate(out) if sc < score), len(out))
    out.insert(place, (name, score))
    return out[:10]


def finish_with_name(s, args, colours, total, bonus, name, saved=True):
    """The name entry after the finish screen, then the table with the new
    entry; unless the table is not to be saved, the file before and after."""
    credit = constant(args, "kTeamCredit")
    s.press("space")  # any key ends the finish screen
    score = total + bonus
    texts = [(250, 200, ":: New highscore ::"), (230, 250, "Enter your name, dude !"), (230, 400, "Points: "),
             (345, 400, str(score)), (230, 350, "Name: ")]

    def entry_shows(typed):
        def describe(shot):
            for x, y, text in texts:
                if not s.shows_text(shot, 30, x, y, text, TABLE_TEXT, exclusive=False):
                    return "name entry text %r missing" % text
            if typed and not s.shows_text(shot, 30, 337, 348, typed, TABLE_TEXT, region=(330, 348, 240, 30)):
                return "the box does not show %r" % typed
            if not typed and shot.count((330, 348, 240, 30), TABLE_TEXT):
                return "the box is not empty"
            return None
        return describe
    s.expect(entry_shows(""), "the name entry", timeout=SHOW)
    # The file already holds the defaults before the name is given.
    check(not saved or s.read(".corrivane/highscore.%d" % colours) == table_file(credit, default_rows(colours)),
          "the new high-score file before the entry")
    # A close request and mouse buttons do nothing here.
    s.close_request()
    s.click(400, 300)
    s.expect(entry_shows(""), "the name entry after a click and a close request")
    for ch in name + "x":
        s.press(ch)
    s.press("BackSpace")
    s.expect(entry_shows(name), "the typed name")
    s.press("Return")
    rows = with_entry(default_rows(colours), name, score)
    expect_table(s, rows)
    check(not saved or s.read(".corrivane/highscore.%d" % colours) == table_file(credit, rows),
          "the high-score file after the entry: %r" % (saved and s.read(".corrivane/highscore.%d" % colours)))
    s.click(400, 300, button=2)  # any button ends the table
    wait_menu(s)


HIGHSCORE_NEW = b"\nNo highscore-directory found. Creating new one.\n\nNo highscorefile found. Creating new one.\n"


def scenario_game(s, args):
    """A whole four-colour game played to "No more connections", the finish
    screen, the name entry, the table and the saved file."""
    colours, seconds = 4, 1147
    player = start_game(s, "shiny", colours, seconds)
    moves, total, status = play_greedy(player.board)
    reason = play_to_the_end(player)
    check(reason == "No more connections" and player.total == total, "unexpected game: %s %d" % (reason, total))
    expect_finish(s, reason, total, 0)
    finish_with_name(s, args, colours, total, 0, "tester")
    s.press("Escape")
    check_exit(s, HIGHSCORE_NEW + farewell(args), "Escape after a game")


def scenario_game_cleared(s, args):
    """Settings chosen on screen (the woody set, three colours) make the next
    game: a three-colour board of woody balls, cleared for the bonus."""
    colours, seconds = 3, 1027
    s.start(fixed_time=seconds)
    wait_menu(s)
    values = ["shiny", "100", "4", "1", "1"]
    enter_settings(s, values)
    choose(s, values, 0, 2)  # woody
    choose(s, values, 2, 0)  # 3 balls
    s.click(570, 455)
    wait_menu(s)
    s.click(*MENU_POINTS[0])
    player = Player(s, Board.dealt(seconds, colours), "woody", colours)
    player.expect_screen("the dealt three-colour board of woody balls", timeout=SHOW)
    _, total, _ = play_greedy(player.board)
    reason = play_to_the_end(player)
    check(reason == "Playfield cleared", "the board was not cleared")
    expect_finish(s, reason, total, 500)
    finish_with_name(s, args, colours, total, 500, "clearer")
    s.close_request()
    check_exit(s, NO_CONFIG + HIGHSCORE_NEW + farewell(args), "close request after a cleared game")


def scenario_game_leave(s, args):
    """Escape and a close request leave a game at once for the menu, without
    finish screen or high scores; pointer rules on the way."""
    colours, seconds = 4, 1147
    player = start_game(s, "smiley", colours, seconds)
    board = player.board
    # A click before any motion over the board is refused.
    s.move(*OFF_BOARD)
    player.click()
    player.expect_screen("the board after a refused click")
    # Over every cell of the top row and back off the board.
    for c in range(board.w):
        player.point((0, c))
    player.point(None)
    # A removal with the right button, then Escape.
    target = min(max(board.groups(), key=len))
    player.point(target)
    player.click(button=3)
    player.expect_screen("the board after a right-button removal", timeout=SHOW)
    s.press("Escape")
    wait_menu(s)
    # A second game, left with the window's close request.
    s.click(*MENU_POINTS[0])
    again = Player(s, Board.dealt(seconds, colours), "smiley", colours)
    again.expect_screen("the same board dealt again in the same second", timeout=SHOW)
    s.close_request()
    wait_menu(s)
    check(not os.path.exists(s.path(".corrivane")), "leaving a game touched the high scores")
    s.click(*MENU_POINTS[3])
    check_exit(s, farewell(args), "Exit after leaving games")


# ---------------------------------------------------------------- faults


def scenario_no_audio(s, args):
    """No sound device: the message, then a silent but whole program."""
    seconds = 1147
    s.start(fixed_time=seconds, extra_env={"SDL_AUDIODRIVER": "bogus"})
    wait_menu(s)
    s.click(*MENU_POINTS[2])
    s.wait_for(about_done(s, args), "the silent about screen", timeout=SHOW)
    s.press("x")
    wait_menu(s)
    s.click(*MENU_POINTS[0])
    player = Player(s, Board.dealt(seconds, 4), "shiny", 4)
    player.expect_screen("the dealt board", timeout=SHOW)
    for _ in range(3):
        target = min(max(player.board.groups(), key=len))
        player.point(target)
        player.click()
        player.expect_screen("the board after a silent removal", timeout=SHOW)
    s.press("Escape")
    wait_menu(s)
    s.press("Escape")
    check_exit(s, b"Error: unable to open audio device" + NO_CONFIG + farewell(args), "Escape without sound")


def scenario_missing_picture(s, args):
    """The game's background missing: its message and status 255 when a game
    starts, after the menu has worked without it."""
    data = os.path.join(s.outdir, "data")
    os.makedirs(os.path.join(data, "pics"))
    for name in os.listdir(s.data):
        if name != "pics":
            os.symlink(os.path.join(s.data, name), os.path.join(data, name))
    for name in os.listdir(os.path.join(s.data, "pics")):
        if name != "GamePic.jpg":
            os.symlink(os.path.join(s.data, "pics", name), os.path.join(data, "pics", name))
    # A fatal path leaves what it loaded behind on purpose: no leak check
    # for this run in a sanitizer build.
    asan = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    s.start(data=data, extra_env={"ASAN_OPTIONS": asan})
    wait_menu(s)
    s.click(*MENU_POINTS[0])
    status = s.wait_exit()
    check(status == 255, "exit status %s" % status)
    check(s.stdout() == NO_CONFIG, "stdout %r" % s.stdout())
    check(s.stderr() == b"Error: can not load background picture\n", "stderr %r" % s.stderr())


def scenario_fifo_files(s, args):
    """A FIFO as the settings file and as the table: nothing waits on them.
    The game starts with the default settings, plays to its end, takes the
    name, shows the table from the defaults without saving it, and returns to
    the menu; both FIFOs are left as they were."""
    colours, seconds = 4, 1147
    fifos = [".corrivanerc", ".corrivane/highscore.%d" % colours]
    os.mkdir(s.path(".corrivane"), 0o700)
    for name in fifos:
        os.mkfifo(s.path(name), 0o600)
    s.start(fixed_time=seconds)
    wait_menu(s)
    s.click(*MENU_POINTS[0])
    player = Player(s, Board.dealt(seconds, colours), "shiny", colours)
    player.expect_screen("the dealt board of the default settings", timeout=SHOW)
    _, total, _ = play_greedy(player.board)
    reason = play_to_the_end(player)
    bonus = 500 if reason == "Playfield cleared" else 0
    expect_finish(s, reason, total, bonus)
    finish_with_name(s, args, colours, total, bonus, "fifo", saved=False)
    s.press("Escape")
    status = s.wait_exit()
    check(status == 0, "exit status %s\n%s" % (status, s.streams_text()))
    not_saved = b"\nI was not able to save your highscorefile. Check file-permissions\n"
    check(s.stdout() == not_saved + farewell(args), "stdout %r" % s.stdout())
    stderr = ("Cannot read %s: it is a FIFO; using the default settings\n"
              "Cannot read %s: it is a FIFO; it is not saved over\n" % tuple(s.path(n) for n in fifos)).encode()
    check(s.stderr() == stderr, "stderr %r, expected %r" % (s.stderr(), stderr))
    for name in fifos:
        check(stat.S_ISFIFO(os.lstat(s.path(name)).st_mode), "%s is no longer a FIFO" % name)


SCENARIOS = {name[len("scenario_"):]: fn for name, fn in globals().items() if name.startswith("scenario_")}


class ListScenarios(argparse.Action):
    """--list: prints the name of every scenario, one a line, and ends."""

    def __init__(self, option_strings, dest, **kwargs):
        super().__init__(option_strings, dest, nargs=0, **kwargs)

    def __call__(self, parser, namespace, values, option_string=None):
        print("\n".join(sorted(SCENARIOS)))
        parser.exit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action=ListScenarios, help="print the scenarios' names and end")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--game", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--fixed-time", dest="fixed_time", required=True)
    parser.add_argument("--render-text", dest="render_text", required=True)
    args = parser.parse_args()
    for name in ("game", "data", "fixed_time", "render_text"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    args.constants = build_constants(args.render_text)
    constant_args["credit"] = constant(args, "kTeamCredit")
    s = Session(args, args.scenario)
    passed = False
    try:
        SCENARIOS[args.scenario](s, args)
        s.check_workdir_untouched()
        passed = True
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        if s.proc is not None:
            print(s.streams_text(), file=sys.stderr)
        return 1
    finally:
        s.stop(keep_output=not passed)
    print("passed: " + args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
