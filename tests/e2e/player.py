"""The game as a player meets it: the built program in a real X window under
Xvfb, driven with xdotool, seen through xwd screenshots.

Only the Python standard library is used; X is reached through the Xvfb,
xdotool and xwd programs and, for the window's close request, through libX11
with ctypes.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib


class Failure(Exception):
    pass


# How long a wait on the game may take; a wait ends as soon as what it waits
# for shows. ANSWER: the game's answer on the screen that is up (a highlight,
# a chosen option, a refused click, a typed letter), which it draws at once.
# SHOW: a screen that opens (the window at start, the menu, the settings, the
# about screen, a game's board, the finish screen, the name entry, the
# table), the board after a removal (the balls fall, the columns close) and
# the program's end. The way to a screen runs through
# the game's own timed shows (the menu's click flash, the settings' okay
# flash, the about screen's pause, bouncing picture and fading credits, the
# game-over sound heard to its end before the menu), and the about screen
# alone takes half a minute in the sanitizer build on a busy machine: SHOW
# allows minutes.
ANSWER = 20
SHOW = 300


def check(condition, message):
    if not condition:
        raise Failure(message)


def rgb565(r, g, b):
    """The 16-bit pixel value that SDL maps a colour to on the display."""
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


# ---------------------------------------------------------------- pictures


class Screenshot:
    """A 16-bit picture of the window, as xwd gives it."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # list of 16-bit values, row by row

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def is_colour(self, x, y, colour):
        return self.at(x, y) == rgb565(*colour)

    def count(self, rect, colour):
        x0, y0, w, h = rect
        want = rgb565(*colour)
        n = 0
        for y in range(y0, y0 + h):
            row = self.pixels[y * self.width + x0:y * self.width + x0 + w]
            n += row.count(want)
        return n

    def where(self, rect, colour):
        x0, y0, w, h = rect
        want = rgb565(*colour)
        return {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                if self.pixels[y * self.width + x] == want}

    def area(self, rect):
        x0, y0, w, h = rect
        return [self.pixels[y * self.width + x0:y * self.width + x0 + w] for y in range(y0, y0 + h)]

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            out = bytearray()
            for p in self.pixels:
                out += bytes((((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3))
            f.write(out)


def parse_xwd(data, x0, y0, width, height):
    """Cuts the rectangle out of an xwd dump of a 16-bit display."""
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, img_w, img_h = header[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    check(bits_per_pixel == 16, "the display is not 16 bits per pixel (%d)" % bits_per_pixel)
    start = header_size + ncolors * 12
    fmt = "<" if byte_order == 0 else ">"
    pixels = []
    for y in range(y0, y0 + height):
        line = data[start + y * bytes_per_line + x0 * 2:start + y * bytes_per_line + (x0 + width) * 2]
        pixels.extend(struct.unpack(fmt + "%dH" % width, line))
    return Screenshot(width, height, pixels)


def read_png(path):
    """Decodes an 8-bit, non-interlaced PNG to rows of (r, g, b, a)."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    pos = 8
    idat = b""
    palette = []
    alpha = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and interlace == 0, path + ": only 8-bit, non-interlaced pictures")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    i = 0
    for _ in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 255
            elif ftype == 2:
                line[x] = (line[x] + b) & 255
            elif ftype == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        prev = line
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if ctype == 0:
                row.append((px[0], px[0], px[0], 255))
            elif ctype == 2:
                row.append((px[0], px[1], px[2], 255))
            elif ctype == 3:
                r, g, b = palette[px[0]]
                row.append((r, g, b, alpha[px[0]] if px[0] < len(alpha) else 255))
            elif ctype == 4:
                row.append((px[0], px[0], px[0], px[1]))
            else:
                row.append(tuple(px))
        rows.append(row)
    return rows


# ---------------------------------------------------------------- the board


class Board:
    """The game's rules, as a player who knows them works them out."""

    def __init__(self, cells, width=15, height=10):
        self.w = width
        self.h = height
        self.cells = list(cells)

    @staticmethod
    def dealt(seconds, colours, width=15, height=10):
        libc = ctypes.CDLL("libc.so.6")
        libc.srand(ctypes.c_uint(seconds))
        return Board([libc.rand() % colours for _ in range(width * height)], width, height)

    def get(self, r, c):
        return self.cells[r * self.w + c]

    def group(self, r, c):
        v = self.get(r, c)
        if v < 0:
            return set()
        seen = {(r, c)}
        todo = [(r, c)]
        while todo:
            rr, cc = todo.pop()
            for nr, nc in ((rr - 1, cc), (rr + 1, cc), (rr, cc - 1), (rr, cc + 1)):
                if 0 <= nr < self.h and 0 <= nc < self.w and (nr, nc) not in seen and self.get(nr, nc) == v:
                    seen.add((nr, nc))
                    todo.append((nr, nc))
        return seen

    def groups(self):
        """Every group of two or more balls, each once."""
        seen = set()
        out = []
        for r in range(self.h):
            for c in range(self.w):
                if (r, c) in seen or self.get(r, c) < 0:
                    continue
                g = self.group(r, c)
                seen |= g
                if len(g) >= 2:
                    out.append(g)
        return out

    def remove(self, r, c):
        g = self.group(r, c)
        for rr, cc in g:
            self.cells[rr * self.w + cc] = -1
        # Balls fall.
        for c2 in range(self.w):
            column = [self.get(rr, c2) for rr in range(self.h) if self.get(rr, c2) >= 0]
            column = [-1] * (self.h - len(column)) + column
            for rr in range(self.h):
                self.cells[rr * self.w + c2] = column[rr]
        # Empty columns close to the left.
        cols = [[self.get(rr, c2) for rr in range(self.h)] for c2 in range(self.w)]
        kept = [col for col in cols if col[-1] >= 0]
        kept += [[-1] * self.h] * (self.w - len(kept))
        for c2 in range(self.w):
            for rr in range(self.h):
                self.cells[rr * self.w + c2] = kept[c2][rr]
        return len(g)

    def status(self):
        if all(v < 0 for v in self.cells):
            return 2
        return 0 if self.groups() else 1

    def copy(self):
        return Board(self.cells, self.w, self.h)


def play_greedy(board):
    """Plays a board to its end, always taking the largest group (the first
    of equal ones, top-left first). Returns the moves as (row, column, size)
    and the total before any clear bonus."""
    b = board.copy()
    moves = []
    total = 0
    while b.status() == 0:
        g = max(b.groups(), key=len)
        r, c = min(g)
        n = b.remove(r, c)
        moves.append((r, c, n))
        total += n * n
    return moves, total, b.status()


# ---------------------------------------------------------------- X and the program


class Xvfb:
    """A virtual X display of its own, on a display number X picks free."""

    def __init__(self, size="800x600x16"):
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        text = b""
        deadline = time.time() + 20
        while not text.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([rfd], [], [], 0.5)
            if ready:
                chunk = os.read(rfd, 64)
                if not chunk:
                    break
                text += chunk
        os.close(rfd)
        check(text.strip().isdigit(), "Xvfb did not start")
        self.display = ":" + text.decode().strip()

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]


def send_close_request(display, window):
    """Asks the window to close the way a window manager's close button does:
    a WM_DELETE_WINDOW client message."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.encode())
    check(dpy, "cannot open the display " + display)
    ev = XClientMessage()
    ev.type = 33  # ClientMessage
    ev.send_event = 1
    ev.display = dpy
    ev.window = window
    ev.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.format = 32
    ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.data[1] = 0  # CurrentTime
    check(x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev)) != 0, "XSendEvent failed")
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)


class TextRenderer:
    """Finds which pixels the game's text drawing paints for a text."""

    def __init__(self, program, data_dir):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS="detect_leaks=0")
        self.proc = subprocess.Popen([program], cwd=data_dir, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.cache = {}

    def pixels(self, size, x, y, text):
        key = (size, x, y, text)
        if key not in self.cache:
            self.proc.stdin.write("%d %d %d %s\n" % key)
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
            self.cache[key] = {tuple(int(v) for v in p.split(",")) for p in line.split()}
        return self.cache[key]

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(10)


# What the game reads from its working directory.
DATA_FOLDERS = ("balls", "fonts", "pics", "sounds")


class Session:
    """One run of the game: its own display, home directory, working folder
    and process."""

    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.xvfb = Xvfb()
        self.home = tempfile.mkdtemp(prefix="corrivane-e2e-home-")
        self.data = args.data
        # The game runs in a scratch folder that links to the data, so that
        # nothing it writes through a relative path lands in the source tree.
        self.workdir = tempfile.mkdtemp(prefix="corrivane-e2e-work-")
        for folder in DATA_FOLDERS:
            os.symlink(os.path.join(self.data, folder), os.path.join(self.workdir, folder))
        self.proc = None
        self.window = None
        self.origin = (0, 0)
        self.renderer = None
        self.outdir = tempfile.mkdtemp(prefix="corrivane-e2e-out-")

    # -- the process

    def start(self, fixed_time=None, extra_env=None, data=None, expect_window=True):
        env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
        env.update(DISPLAY=self.xvfb.display, HOME=self.home, SDL_AUDIODRIVER="dummy")
        if fixed_time is not None:
            env["LD_PRELOAD"] = self.args.fixed_time
            env["CORRIVANE_TEST_TIME"] = str(fixed_time)
            # The preloaded clock comes before the sanitizer runtime.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
        if extra_env:
            env.update(extra_env)
        self.stdout_path = os.path.join(self.outdir, "stdout")
        self.stderr_path = os.path.join(self.outdir, "stderr")
        self.proc = subprocess.Popen([self.args.game], cwd=data or self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=open(self.stdout_path, "wb"),
                                     stderr=open(self.stderr_path, "wb"))
        if expect_window:
            self.find_window()

    def xdo(self, *words, capture=False):
        env = dict(os.environ, DISPLAY=self.xvfb.display)
        res = subprocess.run(["xdotool"] + [str(w) for w in words], env=env, capture_output=True, text=True,
                             timeout=30)
        if capture:
            return res.stdout.strip(), res.returncode
        check(res.returncode == 0, "xdotool %s failed: %s" % (" ".join(map(str, words)), res.stderr))
        return None

    def find_window(self, timeout=SHOW):
        deadline = time.time() + timeout
        while time.time() < deadline:
            check(self.proc.poll() is None, "the game ended before its window showed:\n" + self.streams_text())
            out, rc = self.xdo("search", "--onlyvisible", "--name", "Corrivane", capture=True)
            if rc == 0 and out:
                self.window = int(out.split()[0])
                geo, _ = self.xdo("getwindowgeometry", self.window, capture=True)
                m = re.search(r"Position: (\d+),(\d+)", geo)
                self.origin = (int(m.group(1)), int(m.group(2))) if m else (0, 0)
                return
            time.sleep(0.05)
        raise Failure("the game's window did not show")

    def caption(self):
        out, _ = self.xdo("getwindowname", self.window, capture=True)
        return out

    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=SHOW):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end")

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read()

    def streams_text(self):
        return "stdout: %r\nstderr: %r" % (self.stdout(), self.stderr())

    # -- input

    def move(self, x, y):
        self.xdo("mousemove", "--sync", self.origin[0] + x, self.origin[1] + y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def press(self, *keys):
        for k in keys:
            self.xdo("key", k)

    def close_request(self):
        send_close_request(self.xvfb.display, self.window)

    # -- what shows

    def shot(self):
        env = dict(os.environ, DISPLAY=self.xvfb.display)
        data = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True, timeout=30).stdout
        return parse_xwd(data, self.origin[0], self.origin[1], 800, 600)

    def wait_for(self, condition, what, timeout=ANSWER):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            if self.proc is not None and self.proc.poll() is not None:
                raise Failure("the game ended while waiting for %s (status %s)\n%s" %
                              (what, self.proc.returncode, self.streams_text()))
            last = self.shot()
            if condition(last):
                return last
            time.sleep(0.05)
        if last is not None:
            path = os.path.join(self.outdir, "failed.ppm")
            last.save_ppm(path)
            what += " (last screenshot: %s)" % path
        raise Failure("timed out waiting for " + what)

    def expect(self, describe, what, timeout=ANSWER):
        """Waits until describe(shot) finds nothing wrong (returns None)."""
        last = ["nothing seen"]

        def test(shot):
            last[0] = describe(shot)
            return last[0] is None
        try:
            return self.wait_for(test, what, timeout)
        except Failure as e:
            raise Failure("%s: %s" % (e, last[0]))

    def settle(self, seconds=0.4):
        """Gives the game time to act on input that should change nothing."""
        time.sleep(seconds)
        return self.shot()

    def text_pixels(self, size, x, y, text):
        if self.renderer is None:
            self.renderer = TextRenderer(self.args.render_text, self.workdir)
        return self.renderer.pixels(size, x, y, text)

    def shows_text(self, shot, size, x, y, text, colour, region=None, exclusive=True):
        """True when the text stands at (x, y) in the colour, and (when
        exclusive) nothing else of that colour lies in the region (default:
        the text's own box)."""
        mask = self.text_pixels(size, x, y, text)
        if not mask:
            return False
        if not exclusive:
            want = rgb565(*colour)
            return all(shot.at(px, py) == want for px, py in mask)
        if region is None:
            xs = [p[0] for p in mask]
            ys = [p[1] for p in mask]
            region = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        return shot.where(region, colour) == mask

    # -- files

    def check_workdir_untouched(self):
        """The game writes only into HOME: its working folder holds the links
        to the data and nothing else."""
        found = sorted(os.listdir(self.workdir))
        check(found == sorted(DATA_FOLDERS), "the working folder holds %s" % found)
        for folder in DATA_FOLDERS:
            check(os.path.islink(os.path.join(self.workdir, folder)), "%s is no longer a link" % folder)

    def path(self, relative):
        return os.path.join(self.home, relative)

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def write(self, relative, data):
        full = self.path(relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)

    def stop(self, keep_output=False):
        """Ends everything the session started; the output folder (streams,
        the last screenshot of a failure) stays only when asked for."""
        if not keep_output:
            shutil.rmtree(self.outdir, ignore_errors=True)
        if self.renderer is not None:
            self.renderer.stop()
        if self.proc is not None and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        self.xvfb.stop()
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.workdir, ignore_errors=True)


# ---------------------------------------------------------------- the board on screen

ORIGIN_X, ORIGIN_Y, CELL = 78, 65, 42


def cell_centre(r, c):
    return ORIGIN_X + CELL * c + CELL // 2, ORIGIN_Y + CELL * r + CELL // 2


class BoardLook:
    """Tells from a screenshot what each cell shows: which ball, whether the
    highlight lies over it, or nothing (the background).

    Interior points are where the ball picture is opaque: a plain ball shows
    its own colours there. Ring points are where both the ball and the
    highlight picture are opaque: a highlighted ball shows the highlight's
    colours there."""

    def __init__(self, data_dir, scheme, colours):
        marked = read_png(os.path.join(data_dir, "balls", "marked.png"))
        self.balls = [read_png(os.path.join(data_dir, "balls", scheme, "ball%d.png" % (i + 1)))
                      for i in range(colours)]
        opaque = {(x, y) for y in range(CELL) for x in range(CELL)
                  if all(b[y][x][3] == 255 for b in self.balls)}
        ring = sorted(p for p in opaque if marked[p[1]][p[0]][3] == 255)
        inner = sorted(p for p in opaque if marked[p[1]][p[0]][3] < 255)
        check(ring and inner, "no points to tell the balls apart by")
        self.ring = ring[::max(1, len(ring) // 8)]
        self.inner = inner[::max(1, len(inner) // 12)]
        self.plain = [tuple(rgb565(*b[y][x][:3]) for x, y in self.ring + self.inner) for b in self.balls]
        check(len(set(self.plain)) == colours, "two ball pictures of the set look alike at the sample points")
        self.marked_ring = tuple(rgb565(*marked[y][x][:3]) for x, y in self.ring)
        self.empty = {}  # cell -> what it showed when first seen empty

    def sample(self, shot, r, c):
        x0, y0 = ORIGIN_X + CELL * c, ORIGIN_Y + CELL * r
        return tuple(shot.at(x0 + x, y0 + y) for x, y in self.ring + self.inner)

    def mismatch(self, shot, board, lit):
        """None when the screen shows the board with exactly the cells in lit
        highlighted, else a description of the first cell that differs."""
        n_ring = len(self.ring)
        for r in range(board.h):
            for c in range(board.w):
                v = board.get(r, c)
                seen = self.sample(shot, r, c)
                if v < 0:
                    if any(seen == p for p in self.plain) or seen[:n_ring] == self.marked_ring:
                        return "cell %d,%d shows a ball but should be empty" % (r, c)
                    first = self.empty.setdefault((r, c), seen)
                    if seen != first:
                        return "empty cell %d,%d changed" % (r, c)
                elif (r, c) in lit:
                    if seen[:n_ring] != self.marked_ring or seen == self.plain[v]:
                        return "cell %d,%d should be highlighted" % (r, c)
                elif seen != self.plain[v]:
                    others = [i for i, p in enumerate(self.plain) if p == seen]
                    return "cell %d,%d should show ball %d, shows %s" % (
                        r, c, v + 1, ("ball %d" % (others[0] + 1)) if others else "something else")
        return None


class Pointing:
    """What the game remembers of the pointer: the anchor cell, whether a
    group is highlighted by a motion, the cursor cell a click acts on, and
    which cells carry the highlight on screen."""

    def __init__(self):
        self.anchor = (0, 0)
        self.marked = False
        self.cursor = None
        self.lit = set()
        self.current = 0

    def qualifies(self, board, cell):
        return cell is not None and board.get(*cell) >= 0 and len(board.group(*cell)) >= 2

    def motion(self, board, cell):
        if cell is None:  # off the board
            if self.marked:
                self.lit, self.current, self.marked, self.anchor = set(), 0, False, None
            return
        self.cursor = cell
        v = board.get(*cell)
        a = board.get(*self.anchor) if self.anchor is not None else None
        if self.marked and v != a:
            self.lit, self.current, self.marked = set(), 0, False
        if self.qualifies(board, cell) and v != a:
            group = board.group(*cell)
            self.lit |= group
            self.current = len(group)
            self.marked = True
        self.anchor = cell

    def click(self, board):
        """Returns the number of balls removed, 0 for a refused click."""
        if not self.qualifies(board, self.cursor):
            return 0
        n = board.remove(*self.cursor)
        if board.status() == 0 and self.qualifies(board, self.cursor):
            self.lit = board.group(*self.cursor)
        else:
            self.lit = set()
        self.current = len(self.lit)
        return n
