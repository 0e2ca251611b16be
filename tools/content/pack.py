#!/usr/bin/python3
"""Packs a built assets folder into ".qvp" archives for a release.

  pack.py QVPACK ASSETS_DIR OUT_DIR

Every top folder F of ASSETS_DIR becomes OUT_DIR/F/F.qvp (the file layer mounts a folder's archives
under that folder's name); files directly in ASSETS_DIR are copied. Links are followed."""
import os
import shutil
import subprocess
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: pack.py QVPACK ASSETS_DIR OUT_DIR")
    qvpack, assets, out = sys.argv[1:]
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for entry in sorted(os.listdir(assets)):
        src = os.path.join(assets, entry)
        if entry.startswith("."):
            continue
        if os.path.isdir(src):
            os.makedirs(os.path.join(out, entry))
            subprocess.run([qvpack, src, os.path.join(out, entry, entry + ".qvp")], check=True)
        else:
            shutil.copyfile(src, os.path.join(out, entry))


if __name__ == "__main__":
    main()
