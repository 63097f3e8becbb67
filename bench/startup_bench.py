#!/usr/bin/python3
"""Start-up, memory and about-screen figures of the built game, measured in a
real window under Xvfb, side by side with a minimal SDL 1.2 program that only
opens an 800x600 window.

Usage: bench/startup_bench.py [--game PATH] [--runs 15]

Without --game it builds the game (and the game-loop benchmark, whose
per-event figures it prints after its own) in build-bench/, as
bench/run_game_bench.sh does.

Prints figures only; nothing here passes or fails on a clock.
"""

import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))

from player import Xvfb, rgb565  # noqa: E402

REST = (200, 0, 33)
THANKS_FINAL = (66, 198, 198)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Grabber:
    """Reads the root window's pixels straight from the X server: much
    quicker than xwd, so that polling adds little to what is measured."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def pixels(self, rect):
        """The 16-bit pixels of the rectangle, row by row."""
        x0, y0, w, h = rect
        img = self.x.XGetImage(self.dpy, self.root, x0, y0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        im = img.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        rows = [memoryview(raw)[y * im.bytes_per_line:y * im.bytes_per_line + w * 2].cast("H") for y in range(h)]
        out = [list(r) for r in rows]
        self.x.XFree(im.data)
        self.x.XFree(img)
        return out

    def count(self, rect, colour):
        want = rgb565(*colour)
        return sum(row.count(want) for row in self.pixels(rect))


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def xdo(display, *words):
    subprocess.run(["xdotool"] + [str(w) for w in words], env=dict(os.environ, DISPLAY=display), check=True,
                   capture_output=True)


def wait_until(condition, timeout=30):
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if condition():
            return time.perf_counter()
        time.sleep(0.002)
    raise RuntimeError("timed out")


MENU_AREAS = [(300, 245, 221, 46), (300, 305, 221, 46), (300, 365, 221, 46), (300, 425, 221, 46),
              (640, 560, 160, 40)]


def menu_counts(grab):
    return [grab.count(a, REST) for a in MENU_AREAS]


def start(program, display, home, cwd):
    env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    env.update(DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
    return subprocess.Popen([program], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(proc):
    proc.kill()
    proc.wait()


def mb(kb):
    return "%7.1f MB" % (kb / 1024) if kb is not None else "    not measured"


def build_minimal(outdir):
    flags = subprocess.run(["sdl-config", "--cflags", "--libs"], capture_output=True, text=True,
                           check=True).stdout.split()
    exe = os.path.join(outdir, "minimal_window")
    subprocess.run(["cc", "-O2", os.path.join(TOP, "bench", "minimal_window.c"), "-o", exe] + flags, check=True)
    return exe


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game")
    parser.add_argument("--data", default=os.path.join(TOP, "data"))
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    if args.game is None:
        build = os.path.join(TOP, "build-bench")
        subprocess.run(["cmake", "-S", TOP, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        "-DCORRIVANE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        targets = ["corrivane"] + (["game_bench"] if os.path.isdir(os.path.join(build, "bench")) else [])
        subprocess.run(["cmake", "--build", build, "--target"] + targets, check=True, stdout=subprocess.DEVNULL)
        args.game = os.path.join(build, "corrivane")
    game = os.path.abspath(args.game)
    work = tempfile.mkdtemp(prefix="corrivane-bench-")
    minimal = build_minimal(work)
    xvfb = Xvfb()
    try:
        grab = Grabber(xvfb.display)
        home = os.path.join(work, "home")
        os.mkdir(home)

        # What the finished menu looks like, from a first run.
        p = start(game, xvfb.display, home, args.data)
        time.sleep(3)
        final_menu = menu_counts(grab)
        stop(p)
        blue = rgb565(0, 128, 255)

        game_times, minimal_times, game_rss, minimal_rss = [], [], [], []
        for _ in range(args.runs):
            time.sleep(0.2)
            t0 = time.perf_counter()
            p = start(game, xvfb.display, home, args.data)
            t1 = wait_until(lambda: menu_counts(grab) == final_menu)
            game_times.append(t1 - t0)
            game_rss.append(peak_kb(p.pid))
            stop(p)

            time.sleep(0.2)
            t0 = time.perf_counter()
            p = start(minimal, xvfb.display, home, args.data)
            t1 = wait_until(lambda: grab.pixels((400, 300, 1, 1))[0][0] == blue)
            minimal_times.append(t1 - t0)
            minimal_rss.append(peak_kb(p.pid))
            stop(p)

        # One session through a game and the about screen.
        p = start(game, xvfb.display, home, args.data)
        wait_until(lambda: menu_counts(grab) == final_menu)
        menu_peak = peak_kb(p.pid)
        game_peak = about_peak = about_time = None
        try:
            xdo(xvfb.display, "mousemove", "--sync", 410, 268, "click", 1)
            # The board is up once the lower score rows, drawn after it, show.
            wait_until(lambda: grab.count((300, 505, 120, 70), (51, 204, 204)) > 20, timeout=10)
            time.sleep(0.5)
            for r in range(10):
                for c in range(15):
                    xdo(xvfb.display, "mousemove", 78 + 42 * c + 21, 65 + 42 * r + 21)
                xdo(xvfb.display, "click", 1)
            time.sleep(0.5)
            game_peak = peak_kb(p.pid)
            xdo(xvfb.display, "key", "Escape")
        except RuntimeError:
            print("(no game screen showed: the game was not measured)")
        wait_until(lambda: menu_counts(grab) == final_menu)
        try:
            t0 = time.perf_counter()
            xdo(xvfb.display, "mousemove", "--sync", 410, 388, "click", 1)
            t1 = wait_until(lambda: grab.count((155, 390, 500, 30), THANKS_FINAL) > 50, timeout=60)
            about_time = t1 - t0
            about_peak = peak_kb(p.pid)
        except RuntimeError:
            print("(the about screen's last text did not show: it was not measured)")
        stop(p)
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)

    g = statistics.median(game_times)
    m = statistics.median(minimal_times)
    print("Start-up to the menu on screen (median of %d runs, Xvfb):" % args.runs)
    print("  corrivane        %7.1f ms   (min %.1f, max %.1f)" % (g * 1000, min(game_times) * 1000,
                                                                max(game_times) * 1000))
    print("  minimal window   %7.1f ms   (min %.1f, max %.1f)" % (m * 1000, min(minimal_times) * 1000,
                                                                max(minimal_times) * 1000))
    print("  ratio            %7.2f      (target: at most 1.5)" % (g / m))
    print("Peak memory (VmHWM):")
    print("  minimal window   %7.1f MB" % (statistics.median(minimal_rss) / 1024))
    print("  at the menu      %s" % mb(menu_peak))
    print("  during a game    %s" % mb(game_peak))
    print("  after the about  %s   (target: under 30 MB throughout)" % mb(about_peak))
    print("About screen, from the click to its last text drawn: %s" %
          ("%.2f s" % about_time if about_time is not None else "not measured"))

    bench_dir = os.path.join(os.path.dirname(game), "bench")
    if os.path.isdir(bench_dir):
        for name in sorted(os.listdir(bench_dir)):
            path = os.path.join(bench_dir, name)
            if os.path.isfile(path) and os.access(path, os.X_OK) and not name.endswith(".so"):
                print("\n%s:" % name)
                sys.stdout.flush()
                subprocess.run([path], cwd=args.data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
