#!/usr/bin/python3
"""Packs a built assets folder into ".qvp" archives for a release.

  pack.py QVPACK ASSETS_DIR OUT_DIR

Every top folder F of ASSETS_DIR becomes OUT_DIR/F.qvp holding its files under their asset names
("F/..."): the file layer mounts the archives lying in the assets folder itself and indexes entries
by the names they carry. Files directly in ASSETS_DIR are copied. Links are followed."""
import os
import shutil
import subprocess
import sys
import tempfile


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
            # qvpack names entries below the folder it packs: a folder holding only a link to F
            # gives names that start with "F/".
            with tempfile.TemporaryDirectory() as stage:
                os.symlink(os.path.abspath(src), os.path.join(stage, entry))
                subprocess.run([qvpack, stage, os.path.join(out, entry + ".qvp")], check=True)
        else:
            shutil.copyfile(src, os.path.join(out, entry))


if __name__ == "__main__":
    main()
