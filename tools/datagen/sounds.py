"""Short sound effects, synthesised and written as 16-bit mono WAV."""
import numpy as np

from .common import rng, save_wav
from .instruments import one_pole_lowpass

RATE = 22050


def _t(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def _finish(sig, peak=0.7):
    sig = sig - np.mean(sig)
    sig = sig * (peak / np.max(np.abs(sig)))
    n_in, n_out = 44, 440
    sig[:n_in] *= np.linspace(0, 1, n_in)
    sig[-n_out:] *= np.linspace(1, 0, n_out) ** 2
    return sig


def kickoff():
    """Balls settling into place: a soft thud and a few wooden clicks."""
    t = _t(0.32)
    sig = np.zeros(len(t))
    noise = rng(21).randn(len(t))
    hits = [(0.000, 1.0, 1.00), (0.055, .7, 1.12), (0.105, .55, .95),
            (0.150, .4, 1.2), (0.190, .28, 1.05), (0.225, .18, 1.15)]
    for start, amp, tune in hits:
        d = np.clip(t - start, 0, None)
        on = t >= start
        click = (np.sin(2 * np.pi * 1250 * tune * d) * np.exp(-d / 0.009) +
                 .6 * np.sin(2 * np.pi * 2310 * tune * d) * np.exp(-d / 0.005))
        thud = np.sin(2 * np.pi * 140 * tune * d) * np.exp(-d / 0.03)
        tick = noise * np.exp(-d / 0.0015)
        sig += on * amp * (0.55 * click + 0.6 * thud + 0.25 * tick)
    return _finish(one_pole_lowpass(sig, 6000))


def nono():
    """A refused click: two soft descending blips."""
    t = _t(0.3)
    sig = np.zeros(len(t))
    for start, freq in ((0.0, 392.0), (0.14, 294.0)):
        d = np.clip(t - start, 0, None)
        on = (t >= start) & (d < 0.12)
        env = np.sin(np.pi * np.clip(d / 0.12, 0, 1)) ** 0.6 * np.exp(-d / 0.08)
        tone = (np.sin(2 * np.pi * freq * d) + .35 * np.sin(2 * np.pi * 2 * freq * d)
                + .2 * np.sin(2 * np.pi * 3 * freq * d))
        sig += on * env * tone
    return _finish(one_pole_lowpass(sig, 3500), peak=0.6)


def gameover():
    """End of the game: a rising bell arpeggio that settles on a warm chord."""
    t = _t(1.6)
    sig = np.zeros(len(t))
    notes = [(0.00, 523.25, .8), (0.12, 659.26, .8), (0.24, 783.99, .8),
             (0.36, 1046.5, .9), (0.56, 523.25, .55), (0.56, 659.26, .5),
             (0.56, 783.99, .5), (0.56, 261.63, .6)]
    for start, f, amp in notes:
        d = np.clip(t - start, 0, None)
        on = t >= start
        tone = (np.sin(2 * np.pi * f * d + 0.8 * np.exp(-d / 0.2) * np.sin(2 * np.pi * f * d))
                * np.exp(-d / 0.45)
                + .25 * np.sin(2 * np.pi * 2.76 * f * d) * np.exp(-d / 0.12))
        sig += on * amp * tone
    # a short room tail
    out = sig.copy()
    for delay, g in ((0.043, .25), (0.071, .18), (0.097, .12)):
        n = int(delay * RATE)
        out[n:] += g * sig[:-n]
    return _finish(one_pole_lowpass(out, 7000), peak=0.7)


EFFECTS = {
    "sounds/kickoff.wav": kickoff,
    "sounds/nono.wav": nono,
    "sounds/gameover.wav": gameover,
}


def write_all(data_dir):
    import os
    for rel, make in EFFECTS.items():
        save_wav(make(), os.path.join(data_dir, rel), RATE)
