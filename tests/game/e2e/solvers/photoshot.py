#!/usr/bin/env python3
"""The quick half of the photo-shot solver (photoshot.sh): follows the puzzle's numbered test log
and clicks the moment a subject enters its shot window, in one xdotool call, without a process
started per look; between a click and the camera's return it waits, the pointer at rest.

  photoshot.py LOG LAST AIMS PARK PID SECONDS

LOG the program's log; LAST the highest line number already there (older lines are not this
puzzle's); AIMS "state:x:y,..." root-window points per subject state; PARK "x:y" the root-window
resting point; PID the program. Prints for the shell, one line each: "photo K good|missed" (the
K-th click's verdict), "won" (five good photos), and on failure "ended" (the program is gone) or
"timeout"; exits 0 once won."""
import os
import re
import subprocess
import sys
import time

LINE = re.compile(rb"TPictureShot_[1-5] #(\d+): ([^\n]*) \(\d+ ms\)")
ENTERS = re.compile(r"^([a-z]+)(\d) in its shot window")
LEAVES = re.compile(r"^([a-z]+\d) out of its shot window")


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], timeout=10, check=False)


def say(text):
    print(text, flush=True)


def main():
    log, last, aims, park, pid, seconds = sys.argv[1:7]
    last, pid = int(last), int(pid)
    aim = {}
    for item in aims.split(","):
        state, x, y = item.split(":")
        aim[state] = (x, y)
    px, py = (int(v) for v in park.split(":"))
    end = time.monotonic() + float(seconds)
    # waiting: for a subject to enter its window; shot: for the click's verdict; phase: for the camera.
    state, since, clicks = "waiting", time.monotonic(), 0
    while time.monotonic() < end:
        try:
            os.kill(pid, 0)
        except OSError:
            say("ended")
            return 1
        try:
            with open(log, "rb") as f:
                data = f.read()
        except OSError:
            data = b""
        # The log may wrap: lines are taken by their numbers, not their places in the file.
        new = {}
        for m in LINE.finditer(data):
            n = int(m.group(1))
            if n > last:
                new[n] = m.group(2).decode("utf-8", "replace")
        if not new:
            # A click the puzzle never took (no verdict came) is given up after a while.
            if state != "waiting" and time.monotonic() - since > 15:
                state = "waiting"
            time.sleep(0.02)
            continue
        numbers = sorted(new)
        closed = {}
        for n in numbers:
            m = LEAVES.match(new[n])
            if m:
                closed[m.group(1)] = n
        for n in numbers:
            text = new[n]
            m = ENTERS.match(text)
            if m:
                # A window that closed again before this look is not clicked.
                if state != "waiting" or closed.get(m.group(1) + m.group(2), 0) > n:
                    continue
                if m.group(2) not in aim:
                    say("noaim " + m.group(1) + m.group(2))
                    return 1
                x, y = aim[m.group(2)]
                xdotool("mousemove", x, y, "click", 1)
                clicks += 1
                state, since = "shot", time.monotonic()
            elif text.startswith("photo at "):
                say("photo %d %s" % (clicks, text.split()[-1]))
                state, since = "phase", time.monotonic()
                # The viewfinder is away while the photo shows: the pointer rests meanwhile, in two
                # moves (a button left behind takes the first as its leave).
                xdotool("mousemove", px + 4, py)
                xdotool("mousemove", px, py)
            elif text == "camera back":
                state = "waiting"
            elif text == "five good photos":
                say("won")
                return 0
        last = numbers[-1]
    say("timeout")
    return 1


if __name__ == "__main__":
    sys.exit(main())
