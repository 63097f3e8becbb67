"""A small writer for Impulse Tracker modules (sample mode, no instruments).

Layout written: the 192-byte "IMPM" header, the order list (ending in 255),
the offset tables, the "IMPS" sample headers, the packed patterns and the
raw sample data.  Samples are signed 16-bit mono.
"""
import struct

import numpy as np

NOTE_CUT = 254
NOTE_OFF = 255
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'F#4', 'Bb3' -> IT note number (C-5 = 60 = middle C)."""
    base = NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base, rest = base + 1, rest[1:]
    elif rest.startswith("b"):
        base, rest = base - 1, rest[1:]
    return int(rest) * 12 + base


def fx(letter, value):
    """Effect column entry: ('T', 0x70) -> (20, 0x70)."""
    return (ord(letter) - ord("A") + 1, value)


class Sample:
    def __init__(self, name, data, c5speed, loop=None, volume=64,
                 global_volume=64, vibrato=(0, 0, 0, 0)):
        self.name = name
        self.data = np.asarray(data, dtype=np.float64)
        self.c5speed = int(c5speed)
        self.loop = loop            # (begin, end) in samples, or None
        self.volume = volume
        self.global_volume = global_volume
        self.vibrato = vibrato      # speed, depth, rate, waveform

    def pcm(self):
        return np.clip(np.round(self.data * 32767), -32767, 32767).astype("<i2").tobytes()


class Pattern:
    """rows x channels cells; a cell is (note, sample, volume, effect) or None."""

    def __init__(self, rows, channels):
        self.rows = rows
        self.channels = channels
        self.cells = [[None] * channels for _ in range(rows)]

    def set(self, row, ch, note=None, sample=None, volume=None, effect=None):
        old = self.cells[row][ch] or (None, None, None, None)
        self.cells[row][ch] = (
            note if note is not None else old[0],
            sample if sample is not None else old[1],
            volume if volume is not None else old[2],
            effect if effect is not None else old[3])

    def pack(self):
        out = bytearray()
        for row in self.cells:
            for ch, cell in enumerate(row):
                if cell is None:
                    continue
                n, s, v, e = cell
                mask = ((n is not None) * 1 | (s is not None) * 2 |
                        (v is not None) * 4 | (e is not None) * 8)
                if not mask:
                    continue
                out.append((ch + 1) | 0x80)
                out.append(mask)
                if n is not None:
                    out.append(n)
                if s is not None:
                    out.append(s)
                if v is not None:
                    out.append(v)
                if e is not None:
                    out += bytes(e)
            out.append(0)
        return struct.pack("<HH4x", len(out), self.rows) + bytes(out)


def build(title, orders, patterns, samples, speed, tempo, pans,
          global_volume=128, mix_volume=48):
    """Return the bytes of a complete .it file."""
    nchan = len(pans)
    ordlist = list(orders) + [255]
    head = bytearray()
    head += b"IMPM"
    head += title.encode("ascii")[:25].ljust(26, b"\0")
    head += struct.pack("<BB", 4, 16)                      # row highlight
    head += struct.pack("<HHHH", len(ordlist), 0, len(samples), len(patterns))
    head += struct.pack("<HHHH", 0x0214, 0x0214, 0x0009, 0)  # stereo, linear
    head += struct.pack("<BBBBBBH", global_volume, mix_volume, speed, tempo,
                        128, 0, 0)
    head += struct.pack("<II", 0, 0)
    chpan = bytearray(64)
    chvol = bytearray(64)
    for i in range(64):
        if i < nchan:
            chpan[i] = pans[i]
            chvol[i] = 64
        else:
            chpan[i] = 32 | 128                              # disabled
            chvol[i] = 64
    head += chpan + chvol
    assert len(head) == 0xC0
    head += bytes(ordlist)

    table_pos = len(head)
    pos = table_pos + 4 * (len(samples) + len(patterns))
    sample_hdr_pos = []
    for _ in samples:
        sample_hdr_pos.append(pos)
        pos += 80
    packed = [p.pack() for p in patterns]
    pattern_pos = []
    for p in packed:
        pattern_pos.append(pos)
        pos += len(p)
    data_pos = []
    pcm = [s.pcm() for s in samples]
    for d in pcm:
        data_pos.append(pos)
        pos += len(d)

    out = bytearray(head)
    for p in sample_hdr_pos + pattern_pos:
        out += struct.pack("<I", p)
    for s, dp in zip(samples, data_pos):
        flags = 1 | 2                                       # has data, 16 bit
        lb, le = 0, 0
        if s.loop:
            flags |= 16
            lb, le = s.loop
        h = bytearray()
        h += b"IMPS"
        h += s.name[:12].encode("ascii").ljust(12, b"\0")
        h += struct.pack("<BBBB", 0, s.global_volume, flags, s.volume)
        h += s.name.encode("ascii")[:25].ljust(26, b"\0")
        h += struct.pack("<BB", 1, 32)                      # signed, no pan
        h += struct.pack("<IIII", len(s.data), lb, le, s.c5speed)
        h += struct.pack("<III", 0, 0, dp)
        h += struct.pack("<BBBB", *s.vibrato)
        assert len(h) == 80
        out += h
    for p in packed:
        out += p
    for d in pcm:
        out += d
    assert len(out) == pos
    return bytes(out)
