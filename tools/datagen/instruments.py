"""Sample waveforms for the music, synthesised from scratch.

Tonal samples are built so that their loops hold a whole number of cycles of
every partial, which makes the loops seamless.  All tonal samples are tuned so
that note C-5 sounds at middle C (261.63 Hz).
"""
import numpy as np

from .common import rng
from .itwriter import Sample

RATE = 22050
MIDDLE_C = 261.6256


def c5speed_for(freq):
    return int(round(RATE * MIDDLE_C / freq))


def one_pole_lowpass(x, cutoff):
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def one_pole_highpass(x, cutoff):
    return x - one_pole_lowpass(x, cutoff)


def normalise(x, peak=0.9):
    return x * (peak / (np.max(np.abs(x)) + 1e-12))


def fade_out(x, n):
    x = x.copy()
    n = min(n, len(x))
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def looped_tone(name, period, loop_periods, pre_periods, harmonics, voices,
                attack, decay_level=1.0, decay_time=0.1, bright=None,
                volume=64):
    """A sustained tone: attack/decay before the loop, steady inside it.

    period: samples per cycle of the base voice; voices: cycles-per-loop
    offsets of detuned copies with their weights, e.g. [(0, 1), (1, .4)].
    bright: optional (harmonics, time) for extra partials that fade out
    before the loop starts (a pluck at the start of the note).
    """
    loop_len = period * loop_periods
    start = period * pre_periods
    n = np.arange(start + loop_len)
    sig = np.zeros(len(n))
    for offset, weight in voices:
        cycles = loop_periods + offset
        for k, amp in harmonics:
            phase = 2 * np.pi * k * cycles * n / loop_len
            sig += weight * amp * np.sin(phase + 0.7 * k * offset)
    t = n / RATE
    env = np.ones(len(n))
    att = int(attack * RATE)
    env[:att] = np.sin(np.linspace(0, np.pi / 2, att)) ** 2
    dec = np.exp(-np.maximum(t - attack, 0) / max(decay_time, 1e-3))
    env *= decay_level + (1 - decay_level) * dec
    # the envelope is frozen from the loop start on
    env[start:] = env[start]
    if bright:
        extra_h, tau = bright
        extra = np.zeros(len(n))
        for k, amp in extra_h:
            extra += amp * np.sin(2 * np.pi * k * loop_periods * n / loop_len)
        win = np.exp(-t / tau) * np.clip(1 - n / start, 0, 1)
        sig += extra * win
    sig = normalise(sig * env, 0.85)
    return Sample(name, sig, c5speed_for(RATE / period),
                  loop=(start, start + loop_len), volume=volume)


def soft_lead():
    return looped_tone("soft lead", 84, 128, 40,
                       [(1, 1.0), (2, .22), (3, .28), (4, .06), (5, .09), (7, .03)],
                       [(0, 1.0), (1, .35)], attack=0.018, decay_level=.78,
                       decay_time=.12,
                       bright=([(6, .08), (8, .05)], .05))


def flute():
    return looped_tone("flute", 84, 128, 48,
                       [(1, 1.0), (2, .12), (3, .10), (4, .02)],
                       [(0, 1.0), (1, .25)], attack=0.06, decay_level=.9,
                       decay_time=.2)


def bass():
    return looped_tone("round bass", 200, 12, 32,
                       [(1, 1.0), (2, .45), (3, .2), (4, .08), (5, .04)],
                       [(0, 1.0)], attack=0.006, decay_level=.65, decay_time=.14,
                       bright=([(6, .2), (7, .12), (9, .06)], .04))


def pad():
    harm = [(k, (1.0 / k) * np.exp(-k / 4.0)) for k in range(1, 11)]
    return looped_tone("warm pad", 84, 128, 100, harm,
                       [(0, 1.0), (-1, .7), (1, .7)], attack=0.35,
                       decay_level=1.0, decay_time=1.0)


def epiano(length=1.6):
    """FM electric piano: a sine carrier, a decaying modulator and a tine."""
    f = RATE / 84
    t = np.arange(int(length * RATE)) / RATE
    index = 0.25 + 1.1 * np.exp(-t / 0.35)
    sig = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * f * t))
    sig *= np.exp(-t / 0.85)
    sig += 0.18 * np.sin(2 * np.pi * f * 7.0 * t) * np.exp(-t / 0.025)
    sig[:40] *= np.linspace(0, 1, 40)
    sig = fade_out(sig, 2000)
    return Sample("e-piano", normalise(sig, 0.85), c5speed_for(f))


def bell(length=1.4):
    f = RATE / 84
    t = np.arange(int(length * RATE)) / RATE
    parts = [(1.0, 1.0, .9), (2.0, .35, .5), (2.76, .25, .35), (5.4, .1, .12),
             (8.93, .05, .05)]
    sig = sum(a * np.sin(2 * np.pi * f * r * t) * np.exp(-t / tau)
              for r, a, tau in parts)
    sig[:30] *= np.linspace(0, 1, 30)
    sig = fade_out(sig, 1500)
    return Sample("bell", normalise(sig, 0.85), c5speed_for(f))


def kick(soft=False):
    n = int(0.32 * RATE)
    t = np.arange(n) / RATE
    freq = 46 + 120 * np.exp(-t / 0.035)
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    sig = np.sin(phase) * np.exp(-t / (0.16 if not soft else 0.12))
    click = rng(11).randn(n) * np.exp(-t / 0.002) * (0.25 if not soft else 0.08)
    sig = sig + one_pole_lowpass(click, 3000)
    sig = np.tanh(1.4 * sig)
    sig = fade_out(sig, 600)
    return Sample("kick", normalise(sig, 0.9), RATE)


def snare(soft=False):
    n = int(0.26 * RATE)
    t = np.arange(n) / RATE
    noise = rng(12).randn(n)
    noise = one_pole_highpass(one_pole_lowpass(noise, 7000), 400)
    body = np.sin(2 * np.pi * 185 * t) * np.exp(-t / 0.045)
    if soft:   # a brushed snare: slower attack, mostly noise
        env = (1 - np.exp(-t / 0.008)) * np.exp(-t / 0.09)
        sig = 0.9 * noise * env + 0.25 * body
    else:
        sig = 0.75 * noise * np.exp(-t / 0.07) + 0.8 * body
    sig = fade_out(sig, 800)
    return Sample("snare", normalise(sig, 0.85), RATE)


def hihat(open_=False, seed=13):
    n = int((0.36 if open_ else 0.07) * RATE)
    t = np.arange(n) / RATE
    noise = rng(seed).randn(n)
    # a little metal: square partials at odd ratios
    metal = sum(np.sign(np.sin(2 * np.pi * f * t)) for f in (3100, 4300, 5900, 7300))
    sig = one_pole_highpass(noise + 0.08 * metal, 5000)
    sig *= np.exp(-t / (0.11 if open_ else 0.014))
    sig[:10] *= np.linspace(0, 1, 10)
    sig = fade_out(sig, 200 if not open_ else 1500)
    return Sample("open hat" if open_ else "hihat", normalise(sig, 0.8), RATE)


def shaker():
    n = int(0.12 * RATE)
    t = np.arange(n) / RATE
    noise = one_pole_highpass(one_pole_lowpass(rng(14).randn(n), 9000), 3500)
    env = (1 - np.exp(-t / 0.012)) * np.exp(-t / 0.03)
    sig = fade_out(noise * env, 300)
    return Sample("shaker", normalise(sig, 0.8), RATE)


def clap():
    n = int(0.3 * RATE)
    t = np.arange(n) / RATE
    noise = one_pole_highpass(one_pole_lowpass(rng(15).randn(n), 5000), 700)
    env = np.zeros(n)
    for d in (0.0, 0.011, 0.022):
        env += np.where(t >= d, np.exp(-(t - d) / 0.006), 0)
    env += np.where(t >= 0.03, np.exp(-(t - 0.03) / 0.09), 0)
    sig = fade_out(noise * env, 800)
    return Sample("clap", normalise(sig, 0.85), RATE)


def crash():
    n = int(1.3 * RATE)
    t = np.arange(n) / RATE
    noise = rng(16).randn(n)
    metal = sum(np.sin(2 * np.pi * f * t + i) for i, f in
                enumerate((2870, 3510, 4230, 5090, 6180, 7440, 8650)))
    sig = one_pole_highpass(noise + 0.3 * metal, 2500)
    sig *= np.exp(-t / 0.45) * (1 - np.exp(-t / 0.002))
    sig = fade_out(sig, 4000)
    return Sample("crash", normalise(sig, 0.75), RATE)
