"""Sound: small numpy synthesis for effects and ambiences, a seeded MIDI composer rendered with
fluidsynth, and Ogg Vorbis encoding with a fixed stream serial (so the bytes repeat)."""
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
SOUNDFONT_SOURCE = (SOUNDFONT, "fluid-soundfont-gm")


def t_axis(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def env(n, attack=0.01, release=0.2, curve=3.0):
    """Attack then exponential-ish decay over n samples."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    total = n / RATE
    r = np.clip((total - t) / max(release, 1e-4), 0, 1) ** 2
    d = np.exp(-curve * t / total)
    return a * r * d


def tone(freq, seconds, kind="sine", **e):
    t = t_axis(seconds)
    ph = 2 * np.pi * np.cumsum(np.broadcast_to(freq, t.shape)) / RATE
    if kind == "sine":
        w = np.sin(ph)
    elif kind == "bell":
        w = np.sin(ph) + 0.5 * np.sin(2.76 * ph) + 0.25 * np.sin(5.4 * ph)
    elif kind == "square":
        w = np.sign(np.sin(ph)) * 0.5
    elif kind == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(ph))
    else:
        raise ValueError(kind)
    return w * env(len(t), **e)


def noise(seconds, seed, smooth=1):
    rng = np.random.default_rng(seed)
    n = rng.standard_normal(int(RATE * seconds))
    if smooth > 1:
        n = np.convolve(n, np.ones(smooth) / smooth, mode="same") * np.sqrt(smooth)
    return n


def lowpass(x, cutoff):
    """One-pole low-pass (cutoff in Hz, may be an array)."""
    a = np.exp(-2 * np.pi * np.broadcast_to(cutoff, x.shape) / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):  # short signals only
        acc = (1 - a[i]) * x[i] + a[i] * acc
        y[i] = acc
    return y


def mix(*parts):
    n = max(len(p[1]) + int(p[0] * RATE) for p in parts)
    out = np.zeros(n)
    for start, sig in parts:
        s = int(start * RATE)
        out[s:s + len(sig)] += sig
    return out


def normalise(x, peak=0.8):
    m = np.max(np.abs(x)) or 1.0
    return x * (peak / m)


def write_wav(path, samples, channels=1):
    data = np.clip(samples, -1, 1)
    pcm = (data * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode_ogg(wav_path, out_path, serial, quality=4):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    subprocess.run(["oggenc", "--quiet", "-q", str(quality), "-s", str(serial & 0x7FFFFFFF), "-o",
                    out_path + ".tmp", wav_path], check=True)
    os.replace(out_path + ".tmp", out_path)


def save_ogg(out_dir, name, samples, serial, channels=1, quality=4):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "a.wav")
        write_wav(wav, samples, channels)
        encode_ogg(wav, os.path.join(out_dir, name + ".ogg"), serial, quality)


def render_midi(midi, out_dir, name, serial, gain=0.5):
    """A mido MidiFile rendered with the General MIDI sound font and encoded."""
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "a.mid")
        wav = os.path.join(tmp, "a.wav")
        midi.save(mid)
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", str(gain), "-r", str(RATE), "-o", "synth.cpu-cores=1",
                        "-F", wav, SOUNDFONT, mid], check=True, capture_output=True)
        with wave.open(wav, "rb") as w:
            channels = w.getnchannels()
            pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        write_wav(wav, normalise(pcm, 0.85), channels)
        encode_ogg(wav, os.path.join(out_dir, name + ".ogg"), serial)
