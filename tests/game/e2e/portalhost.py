#!/usr/bin/env python3
"""A portal host for the end-to-end runs: runs the game with its end of a socket pair as "-wnd=",
writes every command text the game sends to OUT/received.txt (one a line) and every record to
OUT/records.txt ("message wParam lParam"), answers as a host would, and ends with the game's exit
code.

  portalhost.py GAME OUT yav|container [game arguments]

yav: "LoadBroadcast" is answered with 5 (resume), "SessionReady" with 7 (new game).
container: nothing is sent; once OUT/close-host exists the host closes its end."""
import os
import socket
import struct
import subprocess
import sys
import time

RECORD = struct.Struct("<III")
WM_USER = 0x400


def main():
    game, out, mode = sys.argv[1:4]
    host, child = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    child.set_inheritable(True)
    process = subprocess.Popen([game, *sys.argv[4:], "-wnd=%x" % child.fileno()], pass_fds=(child.fileno(),))
    child.close()
    host.settimeout(0.1)
    received = open(os.path.join(out, "received.txt"), "w", encoding="latin-1")
    records = open(os.path.join(out, "records.txt"), "w", encoding="ascii")
    pending, text = b"", b""
    deadline = time.monotonic() + 500
    while process.poll() is None and time.monotonic() < deadline:
        if mode == "container" and os.path.exists(os.path.join(out, "close-host")):
            host.close()
            break
        try:
            data = host.recv(4096)
        except socket.timeout:
            continue
        if not data:
            break
        pending += data
        while len(pending) >= RECORD.size:
            message, w, l = RECORD.unpack(pending[:RECORD.size])
            pending = pending[RECORD.size:]
            records.write("%d %d %d\n" % (message, w, l))
            records.flush()
            if message != WM_USER:
                continue
            piece = struct.pack("<II", w, l)
            end = piece.find(b"\0")
            text += piece if end < 0 else piece[:end]
            if end < 0:
                continue
            line = text.decode("latin-1")
            text = b""
            received.write(line + "\n")
            received.flush()
            answer = 5 if line.startswith("LoadBroadcast") else 7 if line.startswith("SessionReady") else 0
            if answer and mode == "yav":
                host.sendall(RECORD.pack(WM_USER, answer, 0))
    try:
        code = process.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    sys.exit(code & 0xFF if code >= 0 else 1)


main()
