"""The CREDITS text: every source file used, grouped by Debian package, with the package's licence."""
import os

HEADER = """Credits for the pictures, sounds and music of Vinzor, Marquelle and Pellund

Every picture, sound and piece of music of the game is made by its content build (tools/content)
from the free sources listed below, drawn and synthesised by the build itself otherwise. Each group
names the Debian package the files come from and quotes the licence from the package's copyright file.
"""


def render(used):
    parts = [HEADER]
    for package in sorted(used):
        parts.append("\n" + "=" * 78 + "\nPackage: %s\n" % package)
        parts.append("Files used (%d):\n" % len(used[package]))
        for path in sorted(used[package]):
            parts.append("  %s\n" % path)
        copyright_file = "/usr/share/doc/%s/copyright" % package
        parts.append("\nLicence (from %s):\n\n" % copyright_file)
        if os.path.exists(copyright_file):
            with open(copyright_file, encoding="utf-8", errors="replace") as f:
                parts.append(f.read().rstrip() + "\n")
        else:
            parts.append("(copyright file not found)\n")
    return "".join(parts)
