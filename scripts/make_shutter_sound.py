#!/usr/bin/env python3
"""Writes the camera dialog's shutter sound, resources/Sounds/CapSnd.wav: two
short clicks of decaying noise over a low thump, 16-bit mono at 22050 Hz.
The program's own sound, made here so nothing else has to ship it; run it
again to change the sound."""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def click(length, decay, pitch):
    out = []
    for i in range(length):
        t = i / RATE
        envelope = math.exp(-t * decay)
        noise = random.uniform(-1.0, 1.0)
        thump = math.sin(2 * math.pi * pitch * t)
        out.append(envelope * (0.7 * noise + 0.3 * thump))
    return out


def main():
    random.seed(1980)  # the same file every time
    samples = click(int(RATE * 0.035), 90, 180)
    samples += [0.0] * int(RATE * 0.045)
    samples += [0.8 * s for s in click(int(RATE * 0.06), 60, 140)]
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "resources" / "Sounds" / "CapSnd.wav"
    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 26000)) for s in samples))


if __name__ == "__main__":
    main()
