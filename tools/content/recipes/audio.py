"""Sound effects, ambiences and music ("audio/sfx/", "audio/ambient/", "audio/music/")."""
import numpy as np
import mido

from cb import audio as A
from cb.core import Job, seed_of

NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def hz(midi_note):
    return 440.0 * 2 ** ((midi_note - 69) / 12.0)


def chime(notes, step=0.08, length=0.5, kind="bell"):
    return A.mix(*[(i * step, 0.6 * A.tone(hz(n), length, kind, release=0.3)) for i, n in enumerate(notes)])


def sweep(f0, f1, seconds, kind="sine"):
    f = np.geomspace(f0, f1, int(A.RATE * seconds))
    return A.tone(f, seconds, kind, release=seconds * 0.5)


def click(seed, seconds=0.04, smooth=3):
    n = A.noise(seconds, seed, smooth)
    return n * A.env(len(n), 0.001, seconds * 0.8, 8)


# name -> function of the seed giving samples.
SFX = {
    "efx_character_found": lambda s: chime([72, 76, 79, 84], 0.07, 0.7),
    "efx_distracter_stop": lambda s: A.mix((0, sweep(600, 150, 0.35, "square") * 0.5), (0, click(s, 0.1))),
    "efx_expert_bar_pause": lambda s: chime([67, 60], 0.12, 0.4, "sine"),
    "efx_expert_medal_earned": lambda s: chime([72, 76, 79, 84, 88, 91], 0.09, 1.0),
    "efx_hint": lambda s: A.mix((0, sweep(400, 1600, 0.5)), (0.1, chime([84, 91], 0.1, 0.6))),
    "efx_mm_new_message": lambda s: chime([79, 84], 0.12, 0.5),
    "efx_new_sms_message": lambda s: A.mix(*[(k * 0.16, A.tone(hz(88), 0.1, "square", release=0.03) * 0.4)
                                             for k in range(3)]),
    "efx_scene_allstars": lambda s: chime([72, 74, 76, 79, 81, 84, 86, 88], 0.06, 0.9),
    "efx_scene_card_up": lambda s: sweep(300, 900, 0.18, "tri"),
    "efx_scene_chapterelement": lambda s: chime([67, 71, 74, 79, 83], 0.08, 0.8),
    "efx_scene_click": lambda s: click(s, 0.05),
    "efx_scene_clockfound": lambda s: A.mix(*[(k * 0.12, click(s + k, 0.03, 1)) for k in range(4)],
                                            (0.5, chime([84], 0.1, 0.6))),
    "efx_scene_extra": lambda s: chime([76, 83, 88], 0.06, 0.5),
    "efx_scene_flash1": lambda s: A.mix((0, click(s, 0.08, 1)), (0.02, sweep(2000, 500, 0.3) * 0.3)),
    "efx_scene_flash2": lambda s: A.mix((0, click(s, 0.06, 1)), (0.02, sweep(2400, 700, 0.25) * 0.3)),
    "efx_scene_flash3": lambda s: A.mix((0, click(s, 0.1, 1)), (0.02, sweep(1800, 400, 0.35) * 0.3)),
    "efx_scene_flash4": lambda s: A.mix((0, click(s, 0.07, 1)), (0.02, sweep(2200, 600, 0.28) * 0.3)),
    "efx_scene_gabyfound": lambda s: chime([74, 78, 81, 86], 0.07, 0.7),
    "efx_scene_medalearned": lambda s: chime([72, 79, 84, 88, 91], 0.1, 1.2),
    "efx_scene_starfound": lambda s: A.mix((0, chime([88, 93], 0.05, 0.5)), (0, sweep(1200, 2400, 0.3) * 0.2)),
    "efx_scene_tutorial": lambda s: chime([69, 76], 0.1, 0.5, "sine"),
    "efx_score_number_increase": lambda s: A.tone(hz(96), 0.05, "tri", release=0.03),
    "sfx_bubble_pop": lambda s: sweep(300, 1400, 0.07),
    "sfx_button_click": lambda s: A.mix((0, click(s, 0.03)), (0, A.tone(hz(72), 0.06, "tri", release=0.04))),
    "sfx_button_over": lambda s: A.tone(hz(84), 0.05, "sine", release=0.04) * 0.5,
    "efx_puzzle_adventure_chocolate": lambda s: click(s, 0.25, 6),
    "efx_puzzle_adventure_gears": lambda s: A.mix(*[(k * 0.07, click(s + k, 0.04, 2)) for k in range(8)]),
    "efx_puzzle_adventure_mixer": lambda s: A.noise(1.0, s, 8) * A.env(A.RATE, 0.05, 0.3, 0.5) * 0.5,
    "efx_puzzle_generic_error": lambda s: A.tone(hz(45), 0.35, "square", release=0.1),
    "efx_puzzle_generic_ok1": lambda s: chime([72, 79], 0.08, 0.5),
    "efx_puzzle_generic_ok2": lambda s: chime([72, 76, 79], 0.08, 0.6),
    "efx_puzzle_guess_eliminated": lambda s: sweep(700, 250, 0.25, "tri"),
    "efx_puzzle_jigsaw_right_place": lambda s: A.mix((0, click(s, 0.04)), (0.03, chime([84], 0.1, 0.3))),
    "efx_puzzle_memory_correct": lambda s: chime([76, 81], 0.08, 0.5),
    "efx_puzzle_memory_flip": lambda s: click(s, 0.08, 10),
    "efx_puzzle_memory_wrong": lambda s: A.mix((0, A.tone(hz(52), 0.18, "square", release=0.05)),
                                               (0.2, A.tone(hz(48), 0.25, "square", release=0.1))),
    "efx_puzzle_password_correct": lambda s: chime([72, 76, 79, 84], 0.06, 0.6),
    "efx_puzzle_password_test": lambda s: A.tone(hz(81), 0.08, "square", release=0.03) * 0.5,
    "efx_puzzle_password_wrong": lambda s: A.tone(hz(40), 0.4, "square", release=0.1),
    "efx_puzzle_shoot_miss": lambda s: sweep(500, 120, 0.3, "tri"),
    "efx_puzzle_shoot_ok": lambda s: A.mix((0, click(s, 0.08, 1)), (0.05, chime([79, 86], 0.06, 0.5))),
    "efx_puzzle_spot_mark": lambda s: A.mix((0, click(s, 0.03)), (0.01, A.tone(hz(86), 0.2, "bell", release=0.1))),
}
for k in range(1, 5):  # typewriter keys
    SFX["sfx_typing_%02d" % k] = (lambda k: lambda s: A.mix((0, click(s, 0.035, 2 + k)),
                                                           (0, A.tone(hz(60 + 3 * k), 0.03, "tri") * 0.2)))(k)


def sfx(out, name):
    seed = seed_of(name)
    A.save_ogg(out, "audio/sfx/" + name, A.normalise(SFX[name](seed), 0.7), seed)


AMBIENT = {
    # name -> (smoothing of the noise bed, level, event kind, events per second)
    "amb_1_outdoor_show": (12, 0.25, "applause", 0.5),
    "amb_3_indoor_party": (20, 0.3, "chatter", 3.0),
    "amb_5_outdoorsea": (200, 0.6, "gull", 0.15),
    "amb_7_outdoor_generic": (60, 0.3, "bird", 0.6),
    "amb_8_indoor_generic": (150, 0.15, "tick", 1.0),
    "amb_9_indoor_eat": (25, 0.25, "clink", 0.8),
}
AMBIENT_SECONDS = 16


def ambient(out, name):
    smooth, level, kind, rate = AMBIENT[name]
    seed = seed_of(name)
    rng = np.random.default_rng(seed)
    n = AMBIENT_SECONDS * A.RATE
    t = np.arange(n) / A.RATE
    bed = A.normalise(A.noise(AMBIENT_SECONDS, seed, smooth), 1.0) * level
    if kind == "gull" or name.endswith("sea"):
        bed *= 0.6 + 0.4 * np.sin(2 * np.pi * t / 8.0) ** 2  # waves: exactly two per loop
    parts = [(0, bed)]
    for _ in range(int(rate * AMBIENT_SECONDS)):
        at = rng.uniform(0, AMBIENT_SECONDS - 1.2)
        if kind == "bird":
            f0 = rng.uniform(2500, 4000)
            sig = np.concatenate([sweep(f0, f0 * rng.uniform(1.1, 1.4), 0.08) for _ in range(rng.integers(2, 5))])
        elif kind == "gull":
            sig = sweep(1400, 900, 0.5, "tri") * 0.5
        elif kind == "tick":
            sig = click(int(rng.integers(1 << 30)), 0.02, 1) * 0.3
        elif kind == "clink":
            sig = A.tone(rng.uniform(2000, 3500), 0.3, "bell", release=0.2) * 0.25
        elif kind == "chatter":
            f = rng.uniform(150, 280)
            sig = A.tone(f * (1 + 0.1 * np.sin(np.arange(int(0.4 * A.RATE)) / 900.0)), 0.4, "tri", attack=0.05,
                         release=0.1) * 0.15
        else:  # applause
            sig = A.noise(1.0, int(rng.integers(1 << 30)), 2) * A.env(A.RATE, 0.2, 0.5, 1) * 0.2
        parts.append((at, sig))
    loop = A.mix(*parts)[:n]
    # Cross-fade the tail into the head so the loop has no seam.
    fade = A.RATE // 2
    tail = A.mix(*parts)[n:n + fade] if len(A.mix(*parts)) > n else np.zeros(fade)
    tail = np.pad(tail, (0, fade - len(tail)))
    loop[:fade] += tail * np.linspace(1, 0, fade)
    A.save_ogg(out, "audio/ambient/" + name, A.normalise(loop, 0.5), seed, quality=2)


# Music: name -> (tempo, key, bars, style, instruments (melody, chords, bass), drums)
MUSIC = {
    "lf_mus_menu": (112, "F", 24, "bouncy", (73, 0, 32), True),
    "lf_mus_theme_meta": (100, "C", 24, "walk", (71, 24, 32), True),
    "lf_mus_comic": (92, "G", 16, "gentle", (11, 0, 32), False),
    "lf_mus_theme_puzzle_01": (96, "D", 16, "tick", (12, 4, 32), True),
    "lf_mus_theme_puzzle_02": (104, "A", 16, "tick", (13, 46, 33), True),
}
for i, (tempo, key, style, inst) in enumerate([
        (108, "C", "bouncy", (65, 0, 32)), (96, "E", "walk", (68, 24, 33)), (120, "G", "bouncy", (56, 4, 34)),
        (90, "D", "gentle", (73, 46, 32)), (116, "A", "walk", (22, 0, 35)), (100, "F", "gentle", (71, 48, 32)),
        (124, "Bb", "bouncy", (61, 4, 33)), (104, "Eb", "walk", (64, 24, 32))]):
    MUSIC["lf_mus_theme_%02d" % (i + 1)] = (tempo, key.replace("b", "#") if False else key, 24, style, inst, True)
STINGS = {"lf_mus_sting_01": "C", "lf_mus_sting_02": "F", "lf_mus_sting_03": "G", "lf_mus_sting_04": "Eb",
          "lf_mus_sting_04_award": "D", "lf_mus_sting_05": "A", "lf_mus_sting_06": "E", "lf_mus_sting_07": "Bb",
          "lf_mus_sting_08": "D", "lf_mus_sting_09": "G", "lf_mus_sting_10": "C", "lf_mus_sting_11": "F"}

PROGRESSIONS = {"bouncy": [0, 5, 3, 4], "walk": [0, 3, 4, 0], "gentle": [0, 5, 1, 4], "tick": [0, 4, 5, 3]}
MAJOR = [0, 2, 4, 5, 7, 9, 11]


def key_root(key):
    flat = {"Bb": "A#", "Eb": "D#"}
    return 48 + NOTE[flat.get(key, key)]


def compose(name, tempo, key, bars, style, inst, drums):
    rng = np.random.default_rng(seed_of(name))
    tpb = 480
    mid = mido.MidiFile(ticks_per_beat=tpb)
    root = key_root(key)
    prog = PROGRESSIONS[style]
    tracks = []
    for ch, program in enumerate(inst):
        tr = mido.MidiTrack()
        if ch == 0:
            tr.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tempo), time=0))
        tr.append(mido.Message("program_change", channel=ch, program=program, time=0))
        tr.append(mido.Message("control_change", channel=ch, control=7, value=(100, 70, 90)[ch], time=0))
        tracks.append(tr)
    events = {0: [], 1: [], 2: [], 9: []}

    def note(ch, start, length, pitch, vel):
        events[ch].append((start, 1, pitch, vel))
        events[ch].append((start + length, 0, pitch, 0))

    # A melody phrase of two bars, repeated with variation: recognisable but not monotonous.
    motif = []
    pos = 0
    degree = int(rng.integers(2, 5))
    rhythm = [240, 240, 480] if style != "gentle" else [480, 480, 960]
    while pos < 8 * tpb:
        length = int(rng.choice(rhythm))
        degree = int(np.clip(degree + rng.choice([-2, -1, 1, 1, 2]), 0, 9))
        motif.append((pos, length, degree, rng.random() < 0.15))
        pos += length
    for bar in range(bars):
        chord = prog[bar % 4]
        base = bar * 4 * tpb
        triad = [MAJOR[(chord + k) % 7] + 12 * ((chord + k) // 7) for k in (0, 2, 4)]
        # Chords: on each beat for bouncy styles, held otherwise.
        if style in ("bouncy", "tick"):
            for beat in range(4):
                for p in triad:
                    note(1, base + beat * tpb, tpb - 60, root + 12 + p, 58 if beat % 2 else 66)
        else:
            for p in triad:
                note(1, base, 4 * tpb - 30, root + 12 + p, 56)
        # Bass: root and fifth.
        for beat, off in ((0, 0), (2, 7)) if style != "walk" else ((0, 0), (1, 4), (2, 7), (3, 4)):
            note(2, base + beat * tpb, tpb - 40, root - 12 + MAJOR[chord] + off, 80)
        # Melody: the motif, shifted to fit the harmony, resting every fourth bar pair for breath.
        if (bar // 2) % 4 != 3 or style == "gentle":
            half = (bar % 2) * 4 * tpb
            for start, length, deg, rest in motif:
                if half <= start < half + 4 * tpb and not rest:
                    d = deg + (chord if (bar // 8) % 2 else 0)
                    pitch = root + 24 + MAJOR[d % 7] + 12 * (d // 7)
                    note(0, base + start - half, int(length * 0.9), pitch, int(rng.integers(80, 100)))
        if drums:
            for beat in range(4):
                t = base + beat * tpb
                note(9, t, 100, 36 if beat % 2 == 0 else 38, 70 if style != "tick" else 40)
                note(9, t + tpb // 2, 60, 42, 45)
    # An ending chord.
    end = bars * 4 * tpb
    for p in (0, 4, 7, 12):
        note(1, end, 2 * tpb, root + 12 + p, 70)
    note(2, end, 2 * tpb, root - 12, 80)
    note(0, end, 2 * tpb, root + 24, 85)
    mid.tracks.extend(tracks)
    drum = mido.MidiTrack()
    mid.tracks.append(drum)
    for ch, tr in list(zip((0, 1, 2), tracks)) + [(9, drum)]:
        now = 0
        for start, on, pitch, vel in sorted(events[ch], key=lambda e: (e[0], e[1], e[2])):
            kind = "note_on" if on else "note_off"
            tr.append(mido.Message(kind, channel=ch, note=int(pitch), velocity=int(vel), time=int(start - now)))
            now = start
    return mid


def music(out, name):
    A.render_midi(compose(name, *MUSIC[name]), out, "audio/music/" + name, seed_of(name))


def sting(out, name):
    rng = np.random.default_rng(seed_of(name))
    mid = mido.MidiFile(ticks_per_beat=480)
    tr = mido.MidiTrack()
    mid.tracks.append(tr)
    tr.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(120), time=0))
    tr.append(mido.Message("program_change", channel=0, program=int(rng.choice([56, 61, 11, 73])), time=0))
    root = key_root(STINGS[name]) + 12
    notes = [0, 4, 7, 12] if "award" not in name else [0, 4, 7, 12, 16, 19, 24]
    for k, n in enumerate(notes):
        tr.append(mido.Message("note_on", channel=0, note=root + n, velocity=96, time=0 if k == 0 else 120))
    tr.append(mido.Message("note_off", channel=0, note=root + notes[-1], velocity=0, time=1200))
    for n in notes[:-1]:
        tr.append(mido.Message("note_off", channel=0, note=root + n, velocity=0, time=0))
    A.render_midi(mid, out, "audio/music/" + name, seed_of(name))


def jobs():
    js = [Job("audio/sfx/" + n, sfx, (n,), ["audio/sfx/%s.ogg" % n]) for n in sorted(SFX)]
    js += [Job("audio/ambient/" + n, ambient, (n,), ["audio/ambient/%s.ogg" % n]) for n in sorted(AMBIENT)]
    sf = [A.SOUNDFONT_SOURCE]
    js += [Job("audio/music/" + n, music, (n,), ["audio/music/%s.ogg" % n], sources=sf) for n in sorted(MUSIC)]
    js += [Job("audio/music/" + n, sting, (n,), ["audio/music/%s.ogg" % n], sources=sf) for n in sorted(STINGS)]
    return js


music.weight = 10
ambient.weight = 5
