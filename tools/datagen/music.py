"""The three songs of Corrivane, written as note lists and packed as .it files.

Channel plan shared by all songs:
  0 lead, 1 lead echo, 2 arpeggio / bells, 3-6 chord voices, 7 bass,
  8 kick, 9 snare, 10 hihat, 11 extra percussion.
"""
from . import instruments as ins
from .itwriter import Pattern, build, fx, note

CH = 12
PANS = [28, 40, 44, 20, 28, 36, 44, 32, 32, 30, 40, 24]
LEAD, ECHO, ARP, CHORD, BASS, KICK, SNARE, HAT, PERC = 0, 1, 2, 3, 7, 8, 9, 10, 11


def release(p, ch, row):
    """Fade a ringing note out over two rows (volume slide down)."""
    for r in (row, row + 1):
        if r < p.rows and (p.cells[r][ch] is None or p.cells[r][ch][0] is None):
            p.set(r, ch, effect=fx("D", 0x0C))


def melody(p, ch, smp, text, vol=48, start=0, echo=None):
    """Tokens 'E5:4' (note, rows), 'E5:4:40' (with volume), 'r:4' (rest).

    echo: (channel, delay rows, volume factor) repeats the line quietly.
    """
    row = start
    for tok in text.replace("|", " ").split():
        parts = tok.split(":")
        length = int(parts[1])
        if parts[0] == "r":
            release(p, ch, row)
        else:
            v = int(parts[2]) if len(parts) > 2 else vol
            p.set(row, ch, note=note(parts[0]), sample=smp, volume=v)
            if echo:
                ech, delay, factor = echo
                if row + delay < p.rows:
                    p.set(row + delay, ech, note=note(parts[0]), sample=smp,
                          volume=max(1, int(v * factor)))
        row += length
    assert row <= p.rows, (text, row)
    return row


def chords(p, smp, bars, hits, vol=30, bar_rows=16, first=CHORD, voices=4):
    """bars: one list of note names per bar; hits: (row in bar, volume factor)."""
    for b, chord in enumerate(bars):
        for r, f in hits:
            for i, n in enumerate(chord[:voices]):
                p.set(b * bar_rows + r, first + i, note=note(n), sample=smp,
                      volume=max(1, int(vol * f)))


def line(p, ch, smp, bars, rhythm, vol=48, bar_rows=16):
    """rhythm: list of (row in bar, index into the bar's note list, factor)."""
    for b, notes in enumerate(bars):
        for r, i, f in rhythm:
            if i is None:
                release(p, ch, b * bar_rows + r)
            else:
                p.set(b * bar_rows + r, ch, note=note(notes[i]), sample=smp,
                      volume=max(1, int(vol * f)))


def octave_up(name):
    return name[:-1] + str(int(name[-1]) + 1)


DRUM_VOL = {"X": 1.0, "x": 0.75, "o": 0.5, "g": 0.3}   # "-" and "." rest


def drums(p, ch, smp, pattern, vol=48):
    """pattern: one character per row, repeated to fill the pattern."""
    pattern = pattern.replace(" ", "")
    for r in range(p.rows):
        c = pattern[r % len(pattern)]
        if c in DRUM_VOL:
            p.set(r, ch, note=note("C5"), sample=smp,
                  volume=max(1, int(vol * DRUM_VOL[c])))


# ---------------------------------------------------------------- menu song
def menu_song():
    """C major, 112 BPM: bright arpeggios, a singing lead, a light groove."""
    samples = [ins.soft_lead(), ins.epiano(), ins.bass(), ins.pad(),
               ins.kick(), ins.snare(), ins.hihat(), ins.hihat(open_=True)]
    LD, EP, BS, PD, KK, SN, HH, OH = range(1, 9)

    prog_a = [("C", ["C4", "G4", "C5", "E5"], ["C4", "G3"]),
              ("Am", ["A3", "E4", "A4", "C5"], ["A3", "E3"]),
              ("F", ["F3", "C4", "F4", "A4"], ["F3", "C4"]),
              ("G", ["G3", "D4", "G4", "B4"], ["G3", "D4"])]
    prog_b = [("F", ["F3", "C4", "F4", "A4"], ["F3", "C4"]),
              ("G", ["G3", "D4", "G4", "B4"], ["G3", "D4"]),
              ("Em", ["E3", "B3", "E4", "G4"], ["E3", "B3"]),
              ("Am", ["A3", "E4", "A4", "C5"], ["A3", "E3"])]
    prog_c = [("Dm", ["D4", "A4", "D5", "F5"], ["D4", "A3"]),
              ("G", ["G3", "D4", "G4", "B4"], ["G3", "D4"]),
              ("C", ["C4", "G4", "C5", "E5"], ["C4", "G3"]),
              ("G", ["G3", "D4", "G4", "B4"], ["G3", "D4"])]
    mel_a1 = "E5:4 G5:4 C6:6 B5:2 | A5:4 E5:4 C5:4 E5:4 | F5:4 A5:4 C6:4 A5:4 | G5:6 F5:2 E5:4 D5:4"
    mel_a2 = "E5:2 F5:2 G5:4 E5:4 C5:4 | A5:6 G5:2 E5:6 r:2 | F5:2 G5:2 A5:4 C6:4 A5:4 | B5:4 D6:4 G5:6 r:2"
    mel_b = "A5:6 G5:2 F5:4 A5:4 | B5:6 A5:2 G5:4 D5:4 | G5:4 E5:4 B5:4 G5:4 | A5:8 C6:4 B5:4"
    mel_c = "F5:4 A5:4 D6:4 C6:4 | B5:4 G5:4 D5:4 G5:4 | E5:4 G5:4 C6:8 | D6:4 B5:4 G5:2 A5:2 B5:2 r:2"

    arp = [(0, 0, 1), (2, 1, .7), (4, 2, .8), (6, 3, .7), (8, 1, .8),
           (10, 2, .7), (12, 3, .8), (14, 2, .7)]
    bass_rhythm = [(0, 0, 1), (6, 0, .8), (8, 1, .9), (12, 0, .85), (14, 1, .7)]

    def base(prog, lead=None, pad=False, full=True, fill=False):
        p = Pattern(64, CH)
        line(p, ARP, EP, [c[1] for c in prog], arp, vol=30)
        line(p, BASS, BS, [c[2] for c in prog], bass_rhythm, vol=42)
        if pad:
            chords(p, PD, [c[1][:3] for c in prog], [(0, 1)], vol=16, voices=3)
        if lead:
            melody(p, LEAD, LD, lead, vol=46, echo=(ECHO, 3, .3))
        drums(p, HAT, HH, "xgog xgog xgog xgoo", vol=40)
        if full:
            drums(p, KICK, KK, "X... .... X.x. ....", vol=56)
            drums(p, SNARE, SN, "---- X--- ---- X---", vol=40)
        else:
            drums(p, KICK, KK, "X--- ---- ---- ----", vol=48)
        if fill:
            for r, v in ((56, 26), (58, 30), (60, 34), (61, 36), (62, 40), (63, 44)):
                p.set(r, SNARE, note=note("C5"), sample=SN, volume=v)
        drums(p, PERC, OH, "---- ---- ---- --x- " * 3 + "---- ---- ---- ----", vol=20)
        return p

    pats = [base(prog_a, full=False, pad=True),           # 0 intro
            base(prog_a, mel_a1),                         # 1
            base(prog_a, mel_a2, fill=True),              # 2
            base(prog_b, mel_b, pad=True),                # 3
            base(prog_c, mel_c, pad=True, fill=True)]     # 4
    orders = [0, 1, 2, 3, 4, 1, 2, 3, 4]
    return build("Corrivane - Menu", orders, pats, samples, 6, 112, PANS)


# ---------------------------------------------------------------- game song
def game_song():
    """Calm lo-fi in A minor / F, 80 BPM: e-piano chords, soft flute, brushes."""
    samples = [ins.flute(), ins.epiano(), ins.bass(), ins.bell(),
               ins.kick(soft=True), ins.snare(soft=True), ins.shaker()]
    FL, EP, BS, BL, KK, SN, SH = range(1, 8)

    prog_a = [(["F4", "C5", "E5", "A5"], ["F3", "C4"]),
              (["E4", "B4", "D5", "G5"], ["E3", "B3"]),
              (["D4", "A4", "C5", "F5"], ["D3", "A3"]),
              (["C4", "G4", "B4", "E5"], ["C3", "G3"])]
    prog_b = [(["D4", "A4", "C5", "F5"], ["D3", "A3"]),
              (["G4", "D5", "F5", "A5"], ["G3", "D4"]),
              (["C4", "G4", "B4", "E5"], ["C3", "G3"]),
              (["A3", "G4", "C5", "E5"], ["A3", "E3"])]
    mel_1 = "r:4 A4:4 C5:4 E5:4 | D5:10 r:6 | r:4 F5:4 E5:4 C5:4 | D5:4 E5:10 r:2"
    mel_2 = "r:2 F5:2 E5:4 D5:4 C5:4 | D5:6 G4:8 r:2 | r:4 E5:4 G5:4 E5:4 | C5:12 r:4"
    bells_1 = "E5:6 r:2 C5:4 A4:4 | B4:6 r:2 G4:8 | A4:6 r:2 F4:4 C5:4 | B4:6 r:2 G4:8"
    chord_hits = [(0, 1.0), (10, .6)]
    bass_rhythm = [(0, 0, 1), (10, 1, .7), (14, 0, .6)]

    def base(prog, lead=None, bells=None, groove=True):
        p = Pattern(64, CH)
        chords(p, EP, [c[0] for c in prog], chord_hits, vol=26)
        line(p, BASS, BS, [c[1] for c in prog], bass_rhythm, vol=44)
        if lead:
            melody(p, LEAD, FL, lead, vol=36, echo=(ECHO, 6, .3))
        if bells:
            melody(p, ARP, BL, bells, vol=20)
        drums(p, HAT, SH, "x-o- g-o- x-o- g-oo", vol=30)
        if groove:
            drums(p, KICK, KK, "X--- ---- --x- ----", vol=40)
            drums(p, SNARE, SN, "---- x--- ---- x---", vol=22)
        return p

    pats = [base(prog_a, groove=False),      # 0 opening, no drums
            base(prog_a, mel_1),             # 1
            base(prog_b, mel_2),             # 2
            base(prog_b, bells=bells_1),     # 3
            base(prog_a, bells=bells_1)]     # 4
    orders = [0, 1, 2, 4, 3, 1, 2]
    return build("Corrivane - Game", orders, pats, samples, 6, 80, PANS)


# ------------------------------------------------------------- credits song
def credits_song():
    """F major, 126 BPM: a festive theme with bells and a final chord."""
    samples = [ins.soft_lead(), ins.bell(), ins.bass(), ins.pad(),
               ins.kick(), ins.snare(), ins.hihat(), ins.clap(), ins.crash(),
               ins.epiano()]
    LD, BL, BS, PD, KK, SN, HH, CL, CR, EP = range(1, 11)

    A = [(["F4", "C5", "F5", "A5"], ["F3", "C4"]),
         (["E4", "C5", "E5", "G5"], ["C3", "G3"]),
         (["D4", "A4", "D5", "F5"], ["D3", "A3"]),
         (["D4", "Bb4", "D5", "F5"], ["Bb2", "F3"])]
    B = [(["D4", "Bb4", "D5", "F5"], ["Bb2", "F3"]),
         (["E4", "C5", "E5", "G5"], ["C3", "G3"]),
         (["E4", "A4", "C5", "E5"], ["A2", "E3"]),
         (["D4", "A4", "D5", "F5"], ["D3", "A3"])]
    mel_a = "C5:4 F5:4 A5:6 G5:2 | G5:6 F5:2 E5:4 C5:4 | D5:4 F5:4 A5:4 D6:4 | C6:6 Bb5:2 A5:4 F5:4"
    mel_b = "D6:4 C6:4 Bb5:4 F5:4 | E5:4 G5:4 C6:8 | C6:4 A5:4 E5:4 A5:4 | F5:6 E5:2 D5:8"
    mel_a2 = "A5:4 C6:4 F6:6 E6:2 | E6:4 D6:4 C6:8 | D6:4 C6:4 A5:4 F5:4 | G5:6 A5:2 Bb5:4 C6:4"
    bell_arp = [(0, 0, 1), (2, 2, .7), (4, 3, .8), (6, 2, .7), (8, 1, .9),
                (10, 2, .7), (12, 3, .8), (14, 2, .6)]
    bass_rhythm = [(0, 0, 1), (4, 0, .7), (6, 1, .8), (8, 0, .9), (12, 1, .8),
                   (14, 0, .7)]

    def base(prog, lead=None, intro=False, bells=True):
        p = Pattern(64, CH)
        chords(p, PD, [c[0][:3] for c in prog], [(0, 1)], vol=18, voices=3)
        chords(p, EP, [c[0][3:] for c in prog], [(0, 1), (6, .7), (12, .8)],
               vol=26, first=CHORD + 3, voices=1)
        line(p, BASS, BS, [c[1] for c in prog], bass_rhythm, vol=44)
        if bells:
            line(p, ARP, BL, [[octave_up(n) for n in c[0]]
                              for c in prog], bell_arp, vol=16)
        if lead:
            melody(p, LEAD, LD, lead, vol=46, echo=(ECHO, 3, .3))
        if intro:
            drums(p, KICK, KK, "X--- X--- X--- X---", vol=48)
            for r, v in ((48, 20), (52, 24), (56, 28), (58, 32), (60, 36),
                         (61, 38), (62, 42), (63, 46)):
                p.set(r, SNARE, note=note("C5"), sample=SN, volume=v)
        else:
            drums(p, KICK, KK, "X--- X--- X--- X-x-", vol=54)
            drums(p, SNARE, SN, "---- X--- ---- X---", vol=36)
            drums(p, PERC, CL, "---- x--- ---- x---", vol=24)
        drums(p, HAT, HH, "o-x- o-x- o-x- o-xo", vol=36)
        return p

    p0 = base(A, intro=True)
    p0.set(0, PERC, note=note("C5"), sample=CR, volume=30)
    p1 = base(A, mel_a)
    p1.set(0, PERC, note=note("C5"), sample=CR, volume=40)
    p2 = base(B, mel_b)
    p3 = base(A, mel_a2)
    p3.set(0, PERC, note=note("C5"), sample=CR, volume=36)

    # the ending: Bb - C, then a long F major chord that rings out
    end = Pattern(48, CH)
    for b, (chord, root, top) in enumerate(((["D5", "F5", "Bb5"], "Bb2", "D6"),
                                            (["E5", "G5", "C6"], "C3", "E6"))):
        r = b * 8
        for i, n in enumerate(chord):
            end.set(r, CHORD + i, note=note(n), sample=PD, volume=22)
        end.set(r, BASS, note=note(root), sample=BS, volume=50)
        end.set(r, LEAD, note=note(top), sample=LD, volume=46)
        end.set(r, KICK, note=note("C5"), sample=KK, volume=54)
        end.set(r + 4, SNARE, note=note("C5"), sample=SN, volume=34)
        end.set(r + 6, SNARE, note=note("C5"), sample=SN, volume=40)
    for i, n in enumerate(["F4", "A4", "C5", "F5"]):
        end.set(16, CHORD + i, note=note(n), sample=PD if i < 3 else EP,
                volume=24 if i < 3 else 30)
    end.set(16, LEAD, note=note("F6"), sample=LD, volume=48)
    end.set(16, ECHO, note=note("A5"), sample=LD, volume=26)
    end.set(16, ARP, note=note("F6"), sample=BL, volume=30)
    end.set(16, BASS, note=note("F3"), sample=BS, volume=54)
    end.set(16, KICK, note=note("C5"), sample=KK, volume=60)
    end.set(16, PERC, note=note("C5"), sample=CR, volume=44)
    # let everything fade out gently over the last rows
    for r in range(22, 48):
        for ch in (LEAD, ECHO, CHORD, CHORD + 1, CHORD + 2, CHORD + 3, BASS):
            end.set(r, ch, effect=fx("D", 0x01))
    pats = [p0, p1, p2, p3, end]
    return build("Corrivane - Credits", [0, 1, 2, 3, 4], pats, samples, 6, 126,
                 PANS)


SONGS = {
    "sounds/MenueMusic.it": menu_song,
    "sounds/GameMusic.it": game_song,
    "sounds/CreditsMusic.it": credits_song,
}
